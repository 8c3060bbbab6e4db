-- Spell and potion classes of the demonstration game. Each hook tells the
-- player what happens; the engine has charged the caster already.

-- A will-o'-wisp of white light hangs where the caster stood, wide enough
-- to see by in a dark hall, for twenty game minutes (a minute of play); it
-- stays behind when the caster walks on, as the console tells the player.
-- The glow is a map effect, so a saved game keeps it with the time it has
-- left.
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
        PlayerMessage("A soft light hangs where ", GetCharName(caster), " stands, and stays there for a while.")
    end
end

-- Missile records.
local fire_bolt_missile = 2
-- Damage kinds, as the characters' resistances name them.
local kFire = 1
local kFireBurst = 11
local fireball_damage = 6

-- The bolt flies from the caster at the target; the missile's own script
-- burns whoever it strikes.
function FireBoltSpell(self)
    self.oncast = function(self, caster, target)
        PlayerMessage(GetCharName(caster), " hurls a bolt of fire.")
        SpawnMissile(fire_bolt_missile, GetCharX(caster), GetCharY(caster), target, caster)
    end
end

-- The one standing on a square, if anyone does.
local function StandingOn(x, y)
    local found, distance = GetNearestChar(x, y)
    if found and distance == 0 then return found end
end

-- Bursts on the square and the eight around it, burning whoever stands on
-- them; squares off the map are passed over.
function Fireball(self)
    self.oncast = function(self, caster, x, y)
        PlayerMessage("Fire bursts over the ground.")
        for dy = -1, 1 do
            for dx = -1, 1 do
                local sx, sy = x + dx, y + dy
                if pcall(GetMapGround, sx, sy) then
                    PlayEffect(nil, sx, sy, 0, kFireBurst, 0, nil, 255, 140, 40, 1)
                    local burnt = StandingOn(sx, sy)
                    if burnt then
                        CharWound(burnt, fireball_damage, kFire)
                        PlayerMessage("The fire burns ", GetCharName(burnt), ".")
                    end
                end
            end
        end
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

-- The potion templates, by their class's key, for the things that hold a
-- potion (a flask of it) to have it gulped.
Potions = Potions or {}

-- Closes wounds at once: a green glow rises around the drinker, and the
-- console tells how the drinker stands.
local kHealingGlow = 14
local kPotionHeals = 12
local kHealingColour = {120, 255, 150}
local kHealingRadius = 2

function HealingPotion(self)
    Potions.healing = self
    self.ongulp = function(self, drinker)
        local r, g, b = kHealingColour[1], kHealingColour[2], kHealingColour[3]
        PlayEffect(nil, GetCharX(drinker), GetCharY(drinker), 0, kHealingGlow, 0, nil, r, g, b, kHealingRadius)
        local hit_points = CharHeal(drinker, kPotionHeals)
        PlayerMessage(GetCharName(drinker), " drinks a ", GetPotionName(self), ": hit points ", hit_points, " of ",
                      GetCharMaxHP(drinker), ".")
        return 1
    end
end

function StrengthPotion(self)
    self.ongulp = function(self, drinker) return 1 end
end
