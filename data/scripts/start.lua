-- The start of a new game: Bran, Wren and Odo meet where the west road comes
-- into the town. New game then selects the whole party.

local town = "TOWN"
-- The town's first entry point, on the west road.
local gate_x, gate_y = 2, 19

-- Object records.
local dagger = 1
local arrows = 4
local ring_of_might = 8
local torch = 9
local letter = 12
-- Character records.
local wolf = 5

-- Each hero comes here from its oncreate hook, as it is made: it joins the
-- party and gets a torch, which it lights at once (equipping it), so that
-- the party sees its way when night falls.
function FitOutHero(hero)
    CharJoinParty(hero)
    CreateObject(torch, hero)
    for n = 0, GetCharNumItems(hero) - 1 do
        local item = GetCharItem(hero, n)
        if GetObjectID(item) == torch then
            CharEquipItem(hero, item)
            return
        end
    end
end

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
-- A wolf has strayed onto the grass south of the road, a few steps from the
-- gate.
CreateCharacter(wolf, town, 3, 23)

PlayerMessage("Welcome to the town, ", "adventurers!")
