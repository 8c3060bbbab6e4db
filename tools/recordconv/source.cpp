/*
 * Turns a record node holding a number, a signed whole-number text, or dice text such as "2d8-1"
 * into a DiceRecord of two dice numbers and a bonus.
 */
#include "recordconv/source.h"

#include <regex>

namespace recordconv {

DiceRecord ReadDice(const Node& node) {
    if (node.value().is_number()) return DiceRecord{0, 0, node.Word()};
    static const std::regex kDice(R"(\s*(\d{1,9})\s*d\s*(\d{1,9})\s*(?:([+-])\s*(\d{1,9}))?\s*)");
    const std::string text = node.IsText() ? node.Text() : std::string();
    static const std::regex kConstant(R"(\s*([+-]?\d{1,9})\s*)");
    std::smatch match;
    // The plain number is tried first, so " -4 " yields {0, 0, -4}; digit runs are capped at nine,
    // so stoi cannot overflow an int.
    if (std::regex_match(text, match, kConstant)) return DiceRecord{0, 0, std::stoi(match[1])};
    if (!std::regex_match(text, match, kDice)) node.Fail("must be dice such as \"3d6+2\" or a whole number");
    DiceRecord dice{std::stoi(match[1]), std::stoi(match[2]), 0};
    if (match[3].matched) dice.bonus = (match[3] == "-" ? -1 : 1) * std::stoi(match[4]);
    return dice;
}

}  // namespace recordconv
