/*
 * Checks that IsAudibleDigitalDriver treats a null driver and one whose id is DIGI_NONE as silent,
 * and a driver with a card id as audible.
 */
#include "sound/sndvoice.h"

#include <gtest/gtest.h>

namespace {

TEST(SoundDriverTest, TheLibrarysSilentDriverCannotBeHeard) {
    DIGI_DRIVER silent{};
    silent.id = DIGI_NONE;
    DIGI_DRIVER card{};
    card.id = AL_ID('A', 'L', 'S', 'A');
    EXPECT_FALSE(IsAudibleDigitalDriver(&silent));
    EXPECT_FALSE(IsAudibleDigitalDriver(nullptr));
    EXPECT_TRUE(IsAudibleDigitalDriver(&card));
}

}  // namespace
