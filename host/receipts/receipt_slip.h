// A document as a register prints it: the slip of a receipt or a correction receipt, in
// Russian, or the lines of a text document, each line at most `width` characters.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/receipts/receipt_check.h"

namespace orvane::host {

// The line width this driver reports to the application (GetLineWidth), and the narrowest
// slip laid out.
constexpr size_t kSlipWidth = 55;
constexpr size_t kNarrowestSlip = 20;

// A line of the slip and what it prints: a position's (from 1) or, 0, the receipt's own, and
// the attributes it shows, separated by spaces.
struct SlipLine {
  std::string_view text;  // held by the SlipText that laid it out, until it lays out another
  size_t position = 0;
  std::string_view attributes;

  // Whether the finding concerns an attribute this line prints.
  bool Shows(const Finding& finding) const;
};

// A document's slip laid out: its lines in one buffer, which the next document laid out by
// the same SlipText reuses, so that the slips of a long log cost no allocation each.
class SlipText {
 public:
  SlipText() = default;
  SlipText(const SlipText&) = delete;
  SlipText& operator=(const SlipText&) = delete;

  // The slip's lines; a document that was not understood has none. Names and texts wrap
  // between words; every text from the document is made visible.
  const std::vector<SlipLine>& Lay(const CheckedDocument& checked, size_t width,
                                   std::string_view margin = {});

  // The lines laid out last, each behind the margin and ended by a line feed: the slip as it
  // prints.
  std::string_view Printed() const { return text_.view(); }

 private:
  friend class SlipWriter;

  // Text that grows at its end, in a block kept from slip to slip: a piece is copied into
  // room already there, a short one without a call.
  class Text {
   public:
    size_t size() const { return size_; }
    std::string_view view() const { return {block_.get(), size_}; }
    void Append(std::string_view piece) { CopyShort(Extend(piece.size()), piece); }
    void Append(size_t count, char c) { std::memset(Extend(count), c, count); }
    // To `size` bytes, no more than it holds.
    void CutTo(size_t size) { size_ = size; }

    // Copies the piece's bytes to `to`.
    static void CopyShort(char* to, std::string_view piece);

   private:
    char* Extend(size_t count) {
      if (capacity_ - size_ < count) Grow(count);
      char* const at = block_.get() + size_;
      size_ += count;
      return at;
    }
    void Grow(size_t count);

    std::unique_ptr<char[]> block_;
    size_t size_ = 0;
    size_t capacity_ = 0;
  };

  Text text_;  // the lines one after another
  std::vector<std::pair<size_t, size_t>> spans_;  // where each line begins and ends in text_
  std::vector<SlipLine> lines_;
  std::string joined_;         // a text of several pieces joined to be wrapped
  std::string lineBreak_;      // what ends a line and starts the next behind the margin
  // Texts made for the slip, numbers and visible copies, in blocks that never move: a view
  // of one stays good until the next slip is laid out, and the blocks serve the next.
  class Kept {
   public:
    std::string_view Keep(std::string_view text);
    void Clear() {
      used_ = 0;
      filled_ = 0;
    }

   private:
    struct Block {
      std::unique_ptr<char[]> bytes;
      size_t size;
    };
    static constexpr size_t kBlockSize = 4096;

    std::vector<Block> blocks_;
    size_t used_ = 0;    // blocks holding texts of this slip, the last one being filled
    size_t filled_ = 0;  // bytes of the last one used
  };

  Kept kept_;
};

std::vector<std::string> SlipLines(const CheckedDocument& checked, size_t width);

}  // namespace orvane::host
