// The standard boxes, a popup menu and a tooltip, as the program shows
// them: start-up is the program's own, then a screen-filling widget reads
// keys and the mouse. Prints:
//   "ready"              once the screen is drawn
//   "box open"           a box stands over the screen ("box closed": gone)
//   "yes/no <n>"         key 1: YesNo("Leave the town?") answered n
//   "input <text>"       key 2: the input box's text ("input none": cancelled)
//   "quantity <r> <n>"   key 3: the quantity box closed with result r at n
//   "waited"             key 4: the wait window showed for a second
//   "message"            key 5: a message box of several lines closed
//   "menu <n>"           item n of the menu a right press opens was chosen
//   "tooltip"            the screen's tooltip showed (the mouse rested)
//   "pressed"            a left press reached the screen
//   "closed by none"     Escape ended the screen
#pragma once

// Runs the screen; the working directory holds the demonstration data.
void RunBoxesScreen();
