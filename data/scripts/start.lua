-- The start of a new game: Bran, Wren and Odo meet where the west road comes
-- into the town. New game then selects the whole party.

local town = "TOWN"
-- The town's first entry point, on the west road.
local gate_x, gate_y = 2, 19

-- Object records.
local sword = 0
local dagger = 1
local bow = 3
local arrows = 4
local ring_of_might = 8
local torch = 9
local letter = 12
local healing_draught = 16
-- Character records.
local villager = 3
local wolf = 5
local miller = 4
local merchant = 6
local guard = 7
local skeleton = 8

-- Equips the first thing the character carries that was made from `record`.
function EquipFirst(character, record)
    for n = 0, GetCharNumItems(character) - 1 do
        local item = GetCharItem(character, n)
        if GetObjectID(item) == record then
            CharEquipItem(character, item)
            return
        end
    end
end

-- Each hero comes here from its oncreate hook, as it is made: it joins the
-- party and gets a torch, which it lights at once (equipping it), so that
-- the party sees its way when night falls. It comes ready to fight, too:
-- whoever carries a sword holds it, and whoever carries a bow holds it with
-- its arrows at hand.
function FitOutHero(hero)
    Leader = Leader or hero
    CharJoinParty(hero)
    CreateObject(torch, hero)
    EquipFirst(hero, torch)
    for _, weapon in ipairs({sword, bow, arrows}) do EquipFirst(hero, weapon) end
end

-- The first day of the year, at noon.
SetDate(1, 0, 0, 12, 0, 0)
SetMap(town)
for record = 0, 2 do
    CreateCharacter(record, town, gate_x, gate_y)
end
-- A traveller left his things by the gate, where the party stands: more
-- than one thing to pick up at once.
CreateObject(dagger, town, gate_x, gate_y)
CreateObject(arrows, town, gate_x, gate_y)
-- Somebody lost a ring on the road, a step from the gate.
CreateObject(ring_of_might, town, gate_x, gate_y + 1)
-- The merchant dropped a letter in his hall, three steps in from the door.
CreateObject(letter, "HOUS", 6, 13)
-- Two wolves have strayed onto the meadow south of the road, a few steps
-- from the gate.
CreateCharacter(wolf, town, 3, 23)
CreateCharacter(wolf, town, 5, 24)

-- Somebody who went into the cave before the party dropped a healing
-- draught in its muddy hall, a few steps north of the way through it.
CreateObject(healing_draught, "CAVE", 16, 12)

-- Something keeps watch in the deep chamber of the cave.
CreateCharacter(skeleton, "CAVE", 31, 7)
-- What the merchant's father carried lies beside it, in the dark.
local locket = 15
CreateObject(locket, "CAVE", 33, 9)

-- The merchant's two guards keep the market square; they stand together
-- as one group and protect his. The merchant himself waits by the road a
-- few steps from the gate, for the travellers he hopes will run his errand.
-- The classes' oncreate hooks found and join the groups named here while
-- the watch is being hired.
MarketWatch = {}
CreateCharacter(merchant, town, gate_x + 8, gate_y - 1)
CreateCharacter(guard, town, 33, 9)
CreateCharacter(guard, town, 35, 9)
MarketWatch = nil
-- The miller came to the market and talks with whoever stops by.
CreateCharacter(miller, town, 31, 6)

PlayerMessage("Welcome to the town, ", "adventurers!")

-- Hal comes down the road from the east to greet the party, stopping a step
-- short of it: the game is out of the player's hands while the view follows
-- him, and comes back to the party once he has spoken. Escape skips ahead
-- to that moment.
local greeter_start = gate_x + 5
local ticks_per_step = 8

function Welcome(hal)
    Welcome = nil
    local x, ticks = greeter_start, 0
    hal.errand = function(self)
        ticks = ticks + 1
        if ticks < ticks_per_step then return end
        ticks = 0
        if x > gate_x + 2 then
            x = x - 1
            CharBeamTo(self, x, gate_y)
            return
        end
        self.errand = WatchTheSky
        PlayerMessage("Hal: Well met, travellers!")
        ScenaricControl(Leader)
        PlayerControl()
    end
    ScenaricControl(hal)
end
CreateCharacter(villager, town, greeter_start, gate_y)

-- The weather of the first afternoon, whatever the day rolled: twenty
-- minutes after noon (a minute of play) rain sets in over the town, and half
-- an hour later it turns to a thunderstorm, which strikes at once and then
-- now and then, as storms do, for the three hours it lasts. The rain is the
-- town's sky's own window, kept by the calendar; the storm comes when Hal,
-- who stays in the town after his greeting, sees its time has come. The
-- storm is the first afternoon's: once that has passed (the clock set far
-- ahead, or the party away from the town all that time) Hal stops watching.
local rain, shower, heavy = 1, 2, 3
local minute = 60
local rain_from = GetRound() + 20 * minute
local storm_delay = (20 + 30) * minute
local storm_minutes = 180
local storm_at = GetElapsedRounds() + storm_delay
local storm_ends = storm_at + storm_minutes * minute
local stroke = 1
SetPrecipitation(rain, shower, rain_from, 30 + storm_minutes)

function WatchTheSky(self)
    local now = GetElapsedRounds()
    if now < storm_at then return end
    self.errand = nil
    if now >= storm_ends then return end
    SetPrecipitation(rain, heavy, GetRound() - (now - storm_at), storm_minutes, true)
    StartLightning(stroke)
end
