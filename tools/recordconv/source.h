// The record sources are read with the tools' JSON reader; this adds what
// only records hold.
#pragma once

#include "support/dice.h"
#include "writers/jsonsource.h"

namespace recordconv {

using jsonsource::Document;
using jsonsource::IntegerOr;
using jsonsource::Node;
using jsonsource::SourceError;
using jsonsource::TextOr;
using jsonsource::WordOr;

// "NdS", "NdS+B", "NdS-B", or a whole number as a number or a text (no
// dice: 0d0 + the number).
DiceRecord ReadDice(const Node& node);

}  // namespace recordconv
