#include "t2wdgts/tipview.h"

#include "html/htmlnode.h"
#include "support/filemngr.h"
#include "support/slicer.h"
#include "support/wholefile.h"
#include "world/indexed.h"

namespace {

constexpr char kIndexFile[] = "tips.idx";
constexpr char kDataFile[] = "tips.dat";
constexpr long kEntrySize = 8;

}  // namespace

int32_t CountTips(FILE* index_file) {
    if (!index_file || std::fseek(index_file, 0, SEEK_END) != 0) return 0;
    const long size = std::ftell(index_file);
    if (size < 0) return 0;
    const long count = size / kEntrySize - 1;
    return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
}

TipRead ReadTipPage(FILE* index_file, FILE* data_file, int32_t tip, std::string* page) {
    page->clear();
    RecordSpan span{};
    if (!index_file || tip < 0 || !ReadRecordSpan(index_file, 0, static_cast<uint32_t>(tip), &span))
        return TipRead::kIndexFault;
    // An empty page is a page, if an empty one.
    if (span.size == 0) return TipRead::kRead;
    std::vector<uint8_t> bytes;
    if (!data_file || !ReadRecordBytes(data_file, span, &bytes)) return TipRead::kDataFault;
    page->assign(bytes.begin(), bytes.end());
    return TipRead::kRead;
}

int32_t FirstTipToShow(int32_t wanted, int32_t count) { return wanted >= 0 && wanted < count ? wanted : 0; }

TipView::TipView() {
    // The tips are checked whole before the first shows: a damaged index,
    // one with no tip to show among them, or pages cut short, is then named
    // as what it is rather than met as the other file's fault when its page
    // is asked for.
    CheckDatabase(DatabaseFiles{kIndexFile, {kDataFile, nullptr}});
    count_ = CountTips(FilePtr(FileManager::OpenFile(kIndexFile, "rb", 1, 0)).get());
    SetLineLeading(kReadingLeading);
}

void TipView::ShowTip(int32_t tip) {
    current_ = tip;
    const FilePtr index_file(FileManager::OpenFile(kIndexFile, "rb", 1, 0));
    const FilePtr data_file(FileManager::OpenFile(kDataFile, "rb", 1, 0));
    switch (ReadTipPage(index_file.get(), data_file.get(), tip, &page_)) {
        case TipRead::kIndexFault:
            Fatal("%s (%d): Error reading file: %s", "src/t2wdgts/tipview", __LINE__, kIndexFile);
        case TipRead::kDataFault:
            Fatal("%s (%d): Error reading file: %s", "src/t2wdgts/tipview", __LINE__, kDataFile);
        case TipRead::kRead:
            break;
    }
    Load(HtmlUrl{kHtmlUrlString, page_});
    Redraw();
}

int32_t TipView::NextIndex() const { return current_ + 1 < count_ ? current_ + 1 : 0; }

int32_t TipView::PreviousIndex() const { return current_ > 0 ? current_ - 1 : count_ > 0 ? count_ - 1 : 0; }

int TipView::OnMessage(int msg, int c) {
    if (msg != kMsgButtonActivated) return HtmlView::OnMessage(msg, c);
    if (c == kPreviousTip) ShowTip(PreviousIndex());
    if (c == kNextTip) ShowTip(NextIndex());
    return D_O_K;
}
