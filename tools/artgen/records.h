// The records' pictures: every object record names its own icon and ground
// picture, every character record its own figure, unless two records say
// that they share them.
#pragma once

#include <string>

namespace art {

// Reads RECORDS_DIR/objects.json and RECORDS_DIR/characters.json and prints
// every pair of records that names the same picture of one archive without
// one of them saying "shares_pictures_with" the other's key. Answers whether
// there was none.
bool CheckRecordPictures(const std::string& records_directory);

}  // namespace art
