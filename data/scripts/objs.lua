-- Object classes of the demonstration game.

-- Too heavy to carry; it stays where it stands.
function Chest(self)
    self.ontaken = function(self, character) return 0 end
end

-- A healing draught is a flask of the potion of healing: handed to a hero
-- (the hand from the quick slots, then a click on the hero, who may be the
-- one holding it), the hero drinks it, and what the potion does when gulped
-- happens. A drunk flask is empty (no charge left) and heals no more.
function Draught(self)
    self.drink = function(self, drinker)
        if GetObjectCharges(self) < 1 then
            PlayerMessage("The flask is empty.")
            return
        end
        ObjectDischarge(self, 1)
        local potion = Potions.healing
        potion.ongulp(potion, drinker)
    end
    -- Used directly, the flask is drunk and gone.
    self.onuse = function(self, drinker)
        self:drink(drinker)
        return 0
    end
end
