/*
 * LZSS compression over a 4096-byte ring that both sides pre-fill with `fill` and start writing at
 * position 4078. Output is groups of a flag byte and up to eight items: a set bit marks a one-byte
 * literal, a clear bit a two-byte match of 3 to 18 ring bytes. TreeEncoder finds each longest
 * match in binary search trees over ring positions and slides the window as input is consumed.
 * DecodeLzss replays the same ring, and DecodeLzssFromPackfile reads the packed bytes from a
 * stream before decoding them.
 */
#include "support/lzss.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int kRingSize = 4096;
constexpr int kRingMask = kRingSize - 1;
constexpr int kMaxMatch = 18;
constexpr int kLiteralLimit = 2;  // matches this short go out as literals
constexpr int kStartPosition = kRingSize - kMaxMatch;
// Index 4096 exists in left_, right_ and parent_, so the many writes through a kNil child, such as
// parent_[left_[p]] = r, land on a spare slot instead of a real node.
constexpr int kNil = kRingSize;
constexpr size_t kReadPiece = 1 << 16;

// The encoder's ring and its search trees: one tree per leading byte, rooted
// at kRingSize + 1 + byte, over every ring position still in the window.
class TreeEncoder {
public:
    explicit TreeEncoder(uint8_t fill) {
        std::memset(text_, fill, sizeof text_);
        std::fill(std::begin(right_) + kRingSize + 1, std::end(right_), kNil);
        std::fill(std::begin(parent_), std::end(parent_), kNil);
    }

    std::vector<uint8_t> Encode(const uint8_t* in, size_t length);

private:
    void Insert(int r);
    void Delete(int p);
    void PutItems(std::vector<uint8_t>& out);

    // The 17 bytes past the ring mirror its first 17, so comparing 18 bytes from any position near
    // the end never needs to wrap.
    uint8_t text_[kRingSize + kMaxMatch - 1];
    int left_[kRingSize + 1];
    // Slots 4097 to 4352 hold the right child of each leading byte's root; 4096 is the spare kNil
    // slot.
    int right_[kRingSize + 257];
    int parent_[kRingSize + 1];
    int match_position_ = 0;
    int match_length_ = 0;
    // A flag byte plus eight items of at most two bytes.
    uint8_t group_[17] = {};
    int group_length_ = 1;
    uint8_t mask_ = 1;
};

// Descends right when the key is at least the node and keeps the longest prefix seen in
// match_position_ and match_length_.
void TreeEncoder::Insert(int r) {
    const uint8_t* key = &text_[r];
    int p = kRingSize + 1 + key[0];
    int cmp = 1;
    right_[r] = left_[r] = kNil;
    match_length_ = 0;
    for (;;) {
        int& next = cmp >= 0 ? right_[p] : left_[p];
        if (next == kNil) {
            next = r;
            parent_[r] = p;
            return;
        }
        p = next;
        int i = 1;
        for (; i < kMaxMatch; ++i)
            if ((cmp = key[i] - text_[p + i]) != 0) break;
        if (i > match_length_) {
            match_position_ = p;
            if ((match_length_ = i) >= kMaxMatch) break;
        }
    }
    // Equal to p over the whole match: r takes p's place in the tree.
    parent_[r] = parent_[p];
    left_[r] = left_[p];
    right_[r] = right_[p];
    parent_[left_[p]] = r;
    parent_[right_[p]] = r;
    if (right_[parent_[p]] == p)
        right_[parent_[p]] = r;
    else
        left_[parent_[p]] = r;
    parent_[p] = kNil;
}

void TreeEncoder::Delete(int p) {
    // Positions never inserted, or already deleted, have no parent and are skipped.
    if (parent_[p] == kNil) return;
    int q;
    if (right_[p] == kNil) {
        q = left_[p];
    } else if (left_[p] == kNil) {
        q = right_[p];
    } else {
        q = left_[p];
        if (right_[q] != kNil) {
            do q = right_[q];
            while (right_[q] != kNil);
            right_[parent_[q]] = left_[q];
            parent_[left_[q]] = parent_[q];
            left_[q] = left_[p];
            parent_[left_[p]] = q;
        }
        right_[q] = right_[p];
        parent_[right_[p]] = q;
    }
    parent_[q] = parent_[p];
    if (right_[parent_[p]] == p)
        right_[parent_[p]] = q;
    else
        left_[parent_[p]] = q;
    parent_[p] = kNil;
}

void TreeEncoder::PutItems(std::vector<uint8_t>& out) {
    out.insert(out.end(), group_, group_ + group_length_);
    group_[0] = 0;
    group_length_ = 1;
    mask_ = 1;
}

std::vector<uint8_t> TreeEncoder::Encode(const uint8_t* in, size_t length) {
    std::vector<uint8_t> out;
    out.reserve(length / 2 + 16);
    const uint8_t* const end = in + length;
    int s = 0, r = kStartPosition, ahead = 0;
    for (; ahead < kMaxMatch && in < end; ++ahead) text_[r + ahead] = *in++;
    if (ahead == 0) return out;
    // Entering the 18 fill positions before r lets the first bytes match a run of the fill byte.
    for (int i = 1; i <= kMaxMatch; ++i) Insert(r - i);
    Insert(r);
    do {
        // Near the end of input a match may not run past the bytes still ahead.
        match_length_ = std::min(match_length_, ahead);
        if (match_length_ <= kLiteralLimit) {
            match_length_ = 1;
            group_[0] |= mask_;
            group_[group_length_++] = text_[r];
        } else {
            // The position's low 8 bits go in the first byte; its high 4 bits and the length minus
            // 3 share the second. For example, position 0x9AB with length 5 gives 0xAB and 0x92.
            group_[group_length_++] = static_cast<uint8_t>(match_position_);
            group_[group_length_++] = static_cast<uint8_t>(((match_position_ >> 4) & 0xF0) |
                                                           (match_length_ - (kLiteralLimit + 1)));
        }
        mask_ = static_cast<uint8_t>(mask_ << 1);
        // After the eighth item the mask shifts out to 0 and the group is flushed.
        if (mask_ == 0) PutItems(out);
        const int consumed = match_length_;
        int i = 0;
        for (; i < consumed && in < end; ++i) {
            const uint8_t c = *in++;
            Delete(s);
            text_[s] = c;
            if (s < kMaxMatch - 1) text_[s + kRingSize] = c;
            s = (s + 1) & kRingMask;
            r = (r + 1) & kRingMask;
            Insert(r);
        }
        // With input exhausted the window still advances. ahead shrinks, and positions past the
        // data are no longer inserted.
        for (; i < consumed; ++i) {
            Delete(s);
            s = (s + 1) & kRingMask;
            r = (r + 1) & kRingMask;
            if (--ahead) Insert(r);
        }
    } while (ahead > 0);
    if (group_length_ > 1) PutItems(out);
    return out;
}

}  // namespace

size_t DecodeLzss(const uint8_t* source, size_t length, uint8_t* destination, size_t capacity,
                  uint8_t fill) {
    uint8_t ring[kRingSize];
    std::memset(ring, fill, sizeof ring);
    unsigned r = kStartPosition;
    size_t in = 0, out = 0;
    unsigned flags = 0;
    while (out < capacity) {
        flags >>= 1;
        // OR-ing 0xFF00 keeps bit 8 set through eight shifts, so its loss signals that a new flag
        // byte is needed.
        if (!(flags & 0x100)) {
            if (in >= length) break;
            flags = source[in++] | 0xFF00u;
        }
        if (flags & 1) {
            if (in >= length) break;
            const uint8_t c = source[in++];
            destination[out++] = c;
            ring[r] = c;
            r = (r + 1) & kRingMask;
            continue;
        }
        // A match that has only one of its two bytes ends decoding.
        if (in + 1 >= length) break;
        const unsigned b1 = source[in], b2 = source[in + 1];
        in += 2;
        const unsigned position = b1 | ((b2 & 0xF0u) << 4);
        // The count is clamped so output never passes capacity.
        const size_t count = std::min<size_t>((b2 & 0x0Fu) + kLiteralLimit + 1, capacity - out);
        for (size_t k = 0; k < count; ++k) {
            // The copy goes byte by byte, so a match that starts just behind r repeats bytes it
            // has just written.
            const uint8_t c = ring[(position + k) & kRingMask];
            destination[out++] = c;
            ring[r] = c;
            r = (r + 1) & kRingMask;
        }
    }
    return out;
}

int32_t DecodeLzssFromPackfile(PACKFILE* stream, uint8_t* destination, int32_t compressed_length,
                               int32_t capacity) {
    if (compressed_length <= 0) return 0;
    // The length comes from the file: grow the buffer only as bytes arrive.
    std::vector<uint8_t> packed;
    size_t wanted = static_cast<size_t>(compressed_length);
    // If a read comes up short, decoding covers whatever bytes arrived. A negative result counts
    // as none.
    while (packed.size() < wanted) {
        const size_t piece = std::min(kReadPiece, wanted - packed.size());
        const size_t before = packed.size();
        packed.resize(before + piece);
        const long got = pack_fread(packed.data() + before, static_cast<long>(piece), stream);
        packed.resize(before + static_cast<size_t>(std::max(got, 0L)));
        if (got < static_cast<long>(piece)) break;
    }
    return static_cast<int32_t>(
        DecodeLzss(packed.data(), packed.size(), destination, static_cast<size_t>(std::max(capacity, 0))));
}

std::vector<uint8_t> EncodeLzss(const uint8_t* source, size_t length, uint8_t fill) {
    // The encoder's arrays take tens of kilobytes, so they are kept on the heap.
    auto encoder = std::make_unique<TreeEncoder>(fill);
    return encoder->Encode(source, length);
}
