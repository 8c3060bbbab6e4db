-- Object classes of the demonstration game.

-- Too heavy to carry; it stays where it stands.
function Chest(self)
    self.ontaken = function(self, character) return 0 end
end
