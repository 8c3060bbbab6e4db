// The help page as the program reaches it: start-up is the program's own
// (InitProgram, so the help box F1 opens is the one start-up installs),
// then a screen-filling widget stands in for a game screen: it has the
// focus, and its help text is the address of the first help page. Prints:
//   "ready"            once the screen is drawn
//   "page <title>"     the HTML box shows a page with that title
//   "link <x> <y>"     after each page: the centre of its first file link,
//                      on the screen
//   "help closed"      the HTML box is gone
//   "closed by none"   Escape ended the screen
#pragma once

// Runs the screen; the working directory holds the demonstration data.
void RunHelpScreen();
