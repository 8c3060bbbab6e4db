-- Character classes of the demonstration game. A class function fills a
-- character's table with its hooks; every hook that allows or refuses
-- answers explicitly (nil counts as a refusal).

-- A hero is the player's from the moment it comes into the world; the start
-- script, when it defines FitOutHero, fits it out.
function Hero(self)
    self.oncreate = function(self)
        CharSetPC(self, 1)
        if FitOutHero then FitOutHero(self) end
    end
    self.onget = function(self, object) return 1 end
    self.ongiven = function(self, giver, object) return 1 end
    self.onequip = function(self, object) return 1 end
    self.onunequip = function(self, object) return 1 end
end

function Villager(self)
    self.ongiven = function(self, giver, object) return 1 end
    self.say = function(self, other, text) end
    self.description = function(self)
        return "One of the village's folk, going about the day's work."
    end
end

function Wolf(self)
    self.think = function(self) return 1 end
    -- Leaves the world and drops its pelt.
    self.ondeath = function(self) return 5 end
    self.ongiven = function(self, giver, object) return 0 end
end
