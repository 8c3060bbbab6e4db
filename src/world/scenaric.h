// Scenaric control: a script takes input away from the player, who may then
// fast-forward the scripted scene. Scripts set and clear it, the command
// queue's Escape hook and command 21 skip the scene, and the main loop runs
// ticks back to back while the skip lasts; all of them sit above the world,
// so the two flags live here.
#pragma once

// A script asks for control: the request flag is set, and a scene that was
// being skipped plays on at normal speed.
void SetScenaricControl();
// The player skips the requested scene: ticks stop coming from the timer and
// run back to back. Nothing without a request or while already skipping.
void EnterScenaricControl();
// A script gives control back: a skip ends (the timer counts again) and the
// request is cleared.
void SetPlayerControl();
bool IsFastForwarding();
bool IsScenaricControlPending();
