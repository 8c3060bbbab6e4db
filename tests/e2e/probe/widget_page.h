// A page of one widget of every kind, skinned from "widgets.tpk", run as a
// modal dialog. Prints one line per event:
//   "ready"            once everything is drawn
//   "tab <n>"          tab n of the strip was chosen
//   "button <value>"   a button was activated: 1 Rest, 2 Quit, 3 Music,
//                      4 Pause, 5 Easy, 6 Hard
//   "gold <n>"         the spin box's value changed
//   "checked <n>"      item n of the list was checked
//   "name <text>"      Enter in the edit line
//   "closed by quit"   the Quit button ended the dialog ("closed by none"
//                      for Escape)
//
// Where things lie on the 640 x 480 screen:
//   tab strip (52, 43) 300 x 18: "&Sound", "&Video", "&Game"
//   the page, a raised frame, (40, 60) 560 x 390
//   edit line (120, 80) 160 x 16          spin box (120, 104) 48 x 16
//   Rest (60, 132) 90 x 24                Quit (170, 132) 90 x 24
//   check box Music (60, 170) 120 x 10    Pause (190, 166) 90 x 20
//   radio Easy (60, 190) 100 x 10         radio Hard (60, 206) 100 x 10
//   scroll bar (60, 230) 220 x 11         status label (60, 250) 220 x 16
//   text list (320, 80) 250 x 112         text (320, 206) 250 x 98
#pragma once

// Runs the page; the graphics mode and the skin are set up already.
void RunWidgetPage();
