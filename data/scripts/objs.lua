-- Object classes of the demonstration game.

-- Too heavy to carry; it stays where it stands.
function Chest(self)
    self.ontaken = function(self, character) return 0 end
end

-- A draught is drunk by whoever uses it from the quick slots: it closes
-- wounds at once, and a green glow rises around the drinker while the
-- console tells how it stands. Each use drinks one flask of the stack.
local kHealingGlow = 14
local kDraughtHeals = 12
local kGlowColour = {120, 255, 150}
local kGlowRadius = 2

function Draught(self)
    self.onuse = function(self, drinker)
        local r, g, b = kGlowColour[1], kGlowColour[2], kGlowColour[3]
        PlayEffect(nil, GetCharX(drinker), GetCharY(drinker), 0, kHealingGlow, 0, nil, r, g, b, kGlowRadius)
        local hit_points = CharHeal(drinker, kDraughtHeals)
        PlayerMessage(GetCharName(drinker), " drinks a healing draught: hit points ", hit_points, " of ",
                      GetCharMaxHP(drinker), ".")
        return 0
    end
end
