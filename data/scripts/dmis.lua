-- Map-fixture classes of the demonstration game. A fixture is used from a
-- square of its footprint; its picture is the fringe of its own layer.

-- The lever by the west road works the garden gate north of it and the
-- lamp beside the gate: pulled, the gate stands open and the lamp burns;
-- pulled back, the gate shuts and the lamp goes out. The town's cells come
-- from its map file at every visit, so the lever sets them as it left them
-- whenever the town becomes the current map.
local lever_x, lever_y, lever_layer = 4, 17, 5
local lever_off, lever_on = 31, 32
local gate_x, gate_y, gate_layer = 5, 15, 1
local gate_shut, gate_open = 17, 18
-- The gate's wall on its square's y-edge, which stops whoever walks through.
local gate_wall = 0x200
local lamp_x, lamp_y, lamp_layer = 7, 16, 3
local lamp_lit, lamp_dark = 33, 34

local function ShowLever(pulled)
    SetMapFringe(lever_x, lever_y, lever_layer, pulled and lever_on or lever_off)
    SetMapFringe(gate_x, gate_y, gate_layer, pulled and gate_open or gate_shut)
    SetTileBlockedFlags(gate_x, gate_y, pulled and 0 or gate_wall)
    SetMapFringe(lamp_x, lamp_y, lamp_layer, pulled and lamp_lit or lamp_dark)
    SwitchLightsource(FindLightsource(lamp_x, lamp_y), pulled and 1 or 0)
end

function Lever(self)
    self.pulled = false
    self.onactivate = function(self) ShowLever(self.pulled) end
    self.onuse = function(self, user)
        self.pulled = not self.pulled
        ShowLever(self.pulled)
        if self.pulled then
            PlayerMessage("The lever clanks: the gate swings open and the lamp flares up.")
        else
            PlayerMessage("The lever clanks back: the gate shuts and the lamp goes out.")
        end
    end
end

-- A drink from the well heals whoever draws it.
function Well(self)
    self.onuse = function(self, user)
        PlayerMessage("The cold water of the well tastes of iron and stone.")
        CharHeal(user, 10)
    end
end

-- Missile records, and how far the wisp drifts.
local will_o_wisp, homing_orb = 3, 4
local wisp_way = 8

-- The standing stones at the cave's altar greet the party when it comes
-- into the cave and fall silent when it leaves.
function Shrine(self)
    self.onactivate = function(self)
        PlayerMessage("Deep in the cave the old stones hum.")
    end
    self.ondeactivate = function(self)
        PlayerMessage("Behind you the old stones fall silent.")
    end
    -- A touch wakes the lights that sleep in the altar: a will-o'-wisp
    -- drifts off north through the rock, and an orb of light seeks out
    -- whoever touched the stones.
    self.onuse = function(self, user)
        PlayerMessage("The stones are warm to the touch. Lights rise from the altar.")
        local x, y = GetDMIX(self), GetDMIY(self)
        SpawnMissile(will_o_wisp, x, y, x, y - wisp_way, nil)
        local orb = SpawnMissile(homing_orb, x, y, user, nil)
        if orb then orb.quarry = user end
    end
end
