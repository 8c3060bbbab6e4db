-- Spell and potion classes of the demonstration game. Each hook tells the
-- player what happens; the engine has charged the caster already.

function LightSpell(self)
    self.oncast = function(self, caster)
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
