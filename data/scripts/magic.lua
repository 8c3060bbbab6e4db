-- Spell and potion classes of the demonstration game. Each hook tells the
-- player what happens; the engine has charged the caster already.

-- A will-o'-wisp of white light hangs where the caster stood, wide enough
-- to see by in a dark hall, for twenty game minutes (a minute of play); it
-- stays behind when the caster walks on. The glow is a map effect, so a
-- saved game keeps it with the time it has left.
local kWispSprite = 25
local kGlowColour = {255, 250, 230}
local kGlowRadius = 3
local kGlowTicks = 1200
-- Effect durations count five to a tick.
local kDurationPerTick = 5

function LightSpell(self)
    self.oncast = function(self, caster)
        local r, g, b = kGlowColour[1], kGlowColour[2], kGlowColour[3]
        -- On the map shown (nil), where the party casts from its quick slots:
        -- a map argument is a four-letter name, and GetCharMap answers a number.
        PlayEffect(nil, GetCharX(caster), GetCharY(caster), 0, kWispSprite, 0,
                   kGlowTicks * kDurationPerTick, r, g, b, kGlowRadius)
        PlayerMessage("A soft light glows around the caster.")
    end
end

-- Until missiles fly, the bolt strikes at once.
function FireBolt(self)
    self.oncast = function(self, caster, target)
        PlayerMessage("Flames strike the target.")
    end
end

function Fireball(self)
    self.oncast = function(self, caster, x, y)
        PlayerMessage("Fire bursts over the ground.")
    end
end

function Identify(self)
    self.oncast = function(self, caster, object)
        PlayerMessage("The item's nature becomes clear.")
    end
end

function ForgottenWord(self)
    self.oncast = function(self, caster)
        PlayerMessage("Nothing happens.")
    end
end

function HealingPotion(self)
    self.ongulp = function(self, drinker) return 1 end
end

function StrengthPotion(self)
    self.ongulp = function(self, drinker) return 1 end
end
