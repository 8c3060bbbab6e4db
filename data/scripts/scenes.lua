-- Scenes: the game is out of the player's hands while one character goes
-- through the beats of a little play, the view following it; then the view
-- goes back to a hero and the game to the player. Escape skips ahead to the
-- end, as it does for every scene.

-- Ticks between two beats: a step every 0.4 seconds.
local ticks_per_beat = 8

-- Plays `beats` with `actor`, whose class runs its errand at every think:
-- each beat is a square {x, y} to step onto, or a function to call. The
-- scene starts at the actor's next think, so a scene asked for during a talk
-- begins once the talk is over. `hero` gets the view back at the end.
function PlayScene(actor, hero, beats)
    local beat, ticks = 0, 0
    actor.errand = function(self)
        if beat == 0 then
            ScenaricControl(self)
            beat = 1
        end
        ticks = ticks + 1
        if ticks < ticks_per_beat then return end
        ticks = 0
        local next_beat = beats[beat]
        if next_beat == nil then
            self.errand = nil
            ScenaricControl(hero)
            PlayerControl()
            return
        end
        beat = beat + 1
        if type(next_beat) == "function" then
            next_beat(self)
        else
            CharBeamTo(self, next_beat[1], next_beat[2])
        end
    end
end

-- A beat that does nothing: a pause.
function Pause() end
