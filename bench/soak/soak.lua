-- The soak's play, run after the demonstration's character classes in the
-- same chunk, so that a loaded game gets it too: the heroes go for the
-- nearest enemy they know by themselves, each in its own way (Bran with his
-- sword, Wren with her bow or thrown daggers in turn, Odo with Fire bolt,
-- Fireball and his staff in turn), and are healed and resupplied (arrows,
-- daggers) so that the fight never ends; wolves hunt the party from far off
-- and roam the meadow when it is out of reach; villagers stroll. The soak
-- program itself sends new wolves, changes the weather, teaches Odo his
-- three spells in the order this script casts them by, rests the party now
-- and then and gives each hero a fresh torch for one burnt down.

-- Character records (Bran, the fighter, is 0) and object records.
local archer, mage = 1, 2
local dagger, bow, arrows = 1, 3, 4
-- How near a party member must be for a wolf to go for it, as the nearest
-- searches measure (5 a straight step): the whole of the town's west end.
local wolf_reach = 120
-- One in this many thinks of an idle walker takes a random step.
local stroll_odds = 30

local function Carried(character, record)
    for n = 0, GetCharNumItems(character) - 1 do
        local item = GetCharItem(character, n)
        if GetObjectID(item) == record then return item end
    end
end

local function Wield(character, record)
    local held = GetCharUsedWeapon(character)
    if held and GetObjectID(held) == record then return end
    if held then CharUnEquipItem(character, held) end
    local item = Carried(character, record) or CreateObject(record, character)
    CharEquipItem(character, item)
end

local function Stroll(self)
    if HasCharScheduledActions(self) or Random(stroll_odds) ~= 1 then return end
    local step = CharMoveRandomly(self)
    if step then CharFollowPath(self, step) end
end

local function KeepAlive(self)
    if GetCharHP(self) * 2 < GetCharMaxHP(self) then CharHeal(self, GetCharMaxHP(self)) end
end

local function Shoot(self, foe)
    self.soak_turn = (self.soak_turn or 0) + 1
    if self.soak_turn % 2 == 0 then
        Wield(self, dagger)
    else
        Wield(self, bow)
        CharEquipItem(self, Carried(self, arrows) or CreateObject(arrows, self))
    end
    GoFor(self, foe)
end

local function Conjure(self, foe)
    self.soak_turn = (self.soak_turn or 0) + 1
    local turn = self.soak_turn % 3
    if turn ~= 2 and GetCharNumSpells(self) > 2 then
        if turn == 0 then
            CharScheduleAction(self, 3, GetCharSpell(self, 1), foe)
        else
            CharScheduleAction(self, 3, GetCharSpell(self, 2), GetCharX(foe), GetCharY(foe))
        end
        return
    end
    GoFor(self, foe)
end

-- Answers 1 every time: the hero's orders then run as usual.
local function Fight(self)
    KeepAlive(self)
    if HasCharScheduledActions(self) then return 1 end
    local foe = GetNearestEnemy(self)
    if not foe then return 1 end
    local role = GetCharID(self)
    if role == archer then
        Shoot(self, foe)
    elseif role == mage then
        Conjure(self, foe)
    else
        GoFor(self, foe)
    end
    return 1
end

local DemonstrationHero = Hero
function Hero(self)
    DemonstrationHero(self)
    self.think = Fight
end

local DemonstrationVillager = Villager
function Villager(self)
    DemonstrationVillager(self)
    local errands = self.think
    self.think = function(self)
        errands(self)
        if not self.errand then Stroll(self) end
        return 1
    end
end

local DemonstrationWolf = Wolf
function Wolf(self)
    DemonstrationWolf(self)
    self.think = function(self)
        local prey, distance = GetNearestPartyMember(self)
        if prey and distance <= wolf_reach then GoFor(self, prey) else Stroll(self) end
        return 1
    end
    -- Leaves the world without its pelt, which would pile up on the meadow
    -- over a long run.
    self.ondeath = function(self) return 1 end
end
