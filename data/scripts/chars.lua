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

-- A villager may be given an errand (a function run at every think, for as
-- long as it is set); the hook itself is always there, since a class's
-- hooks are looked up once, when it is made.
function Villager(self)
    self.think = function(self)
        if self.errand then self.errand(self) end
    end
    self.oncreate = function(self)
        if Welcome then Welcome(self) end
    end
    self.ongiven = function(self, giver, object) return 1 end
    self.say = function(self, other, text) end
    self.description = function(self)
        return "One of the village's folk, going about the day's work."
    end
end

-- The merchant founds his fight group as the start script hires the
-- market's watch.
function Merchant(self)
    Villager(self)
    self.oncreate = function(self)
        if MarketWatch then MarketWatch.trade = AllocateFightGroup(self) end
    end
end

local sword_record = 0

-- A guard holds its sword from the start; hired for the market's watch, it
-- joins the other guards' group and protects the merchant's. It answers a
-- blow against its fellows or against those it protects by going for the
-- attacker.
function Guard(self)
    self.oncreate = function(self)
        if EquipFirst then EquipFirst(self, sword_record) end
        local watch = MarketWatch
        if not watch then return end
        if watch.guards then CharJoinFightGroup(self, watch.guards) else watch.guards = AllocateFightGroup(self) end
        if watch.trade then CharProtectFightGroup(self, watch.trade) end
    end
    local function StrikeBack(self, attacker, victim)
        CharScheduleAttack(self, attacker)
        return 1
    end
    self.on_group_attacked = StrikeBack
    self.on_protected_attacked = StrikeBack
    self.ongiven = function(self, giver, object) return 0 end
    self.description = function(self)
        return "A guard in the merchant's pay, watching the market."
    end
end

-- How near a party member must come before a wolf goes for it: two
-- diagonal steps, as the nearest searches measure (5 a straight step, 7 a
-- diagonal one). Farther off, it keeps to its meadow.
local wolf_reach = 14

local function GoForTheNearestHero(self)
    local prey, distance = GetNearestPartyMember(self)
    if prey and distance <= wolf_reach then CharScheduleAttack(self, prey) end
    return 1
end

function Wolf(self)
    self.think = GoForTheNearestHero
    -- Leaves the world and drops its pelt.
    self.ondeath = function(self) return 5 end
    self.ongiven = function(self, giver, object) return 0 end
end

-- The dead that walk the cave hold a mace and go for whoever comes near, as
-- the wolves do; what they carry falls where they fall apart.
local mace_record = 13

function Skeleton(self)
    self.oncreate = function(self)
        if EquipFirst then EquipFirst(self, mace_record) end
    end
    self.think = GoForTheNearestHero
    self.ondeath = function(self) return 5 end
    self.ongiven = function(self, giver, object) return 0 end
end
