-- Missile classes of the demonstration game. An arrow or a thrown dagger
-- shows a blow the attack has already dealt: its hooks add nothing to it.
-- Spells' missiles deal their own harm. Every "onturn" answers explicitly:
-- 1 flies on, 0 (or nil) ends the flight.

-- Effects of the misc archive.
local kSparkles = 10
local kFireBurst = 11
local kSmoke = 12
-- Damage kinds, as the characters' resistances name them.
local kFire = 1
local bolt_damage = 8

-- Whether the square lies on the current map: a missile that flies through
-- everything may end its way beyond the edge.
local function OnTheMap(x, y)
    return (pcall(GetMapGround, x, y))
end

-- An effect on the square, if it is on the map; a burst of fire lights the
-- ground around it while it burns.
local function Burst(x, y, sprite)
    if OnTheMap(x, y) then PlayEffect(nil, x, y, 0, sprite) end
end
local function FireBurst(x, y)
    PlayEffect(nil, x, y, 0, kFireBurst, 0, nil, 255, 140, 40, 1)
end

function Arrow(self)
end

function ThrownDagger(self)
end

-- Burns what it strikes and bursts into flame against a wall. Its light
-- comes with its record and flies with it.
function FireBolt(self)
    self.onhitchar = function(self, character)
        CharWound(character, bolt_damage, kFire)
        FireBurst(GetCharX(character), GetCharY(character))
        PlayerMessage("The bolt of fire burns ", GetCharName(character), ".")
    end
    self.onhitbarrier = function(self, x, y)
        FireBurst(x, y)
        Burst(x, y, kSmoke)
    end
end

-- Drifts through walls and people alike and fades where its way ends.
function WillOWisp(self)
    self.onexhaust = function(self, x, y)
        Burst(x, y, kSparkles)
    end
end

-- A square's middle in the map's picture, up to the map's own offset, which
-- the orb learns from where it starts.
local function Picture(x, y)
    return (x - y) * 24, (x + y) * 12
end

-- The script angle (0-255) that points along (dx, dy), up the screen for
-- dy > 0, found from the current heading by halving turns: each turn goes
-- towards the side the way lies on, as the cross product of the heading's
-- sine and cosine with the way tells.
local function AngleAlong(heading, dx, dy)
    local angle = heading
    local step = 64
    while step >= 1 do
        local sin, cos = GetMissileSinCos(angle % 256)
        if cos * dy - sin * dx >= 0 then angle = angle + step else angle = angle - step end
        step = step // 2
    end
    local sin, cos = GetMissileSinCos(angle % 256)
    if cos * dy - sin * dx < 0 then angle = angle - 1 end
    return angle % 256
end

-- The shortest turn from one script angle to another, -128 to 127.
local function TurnBetween(from, to)
    return (to - from + 128) % 256 - 128
end

local orb_turn = 24
local orb_updates = 400

local function SquareOf(character)
    return GetCharX(character), GetCharY(character)
end

-- Flies wholly by its own script: every update it turns towards its quarry
-- (the one its launcher names, else the nearest of the party) by at most
-- orb_turn of the 256 steps of a whole turn and moves on by its speed
-- through whatever stands in the way; it settles on its quarry in a shower
-- of sparks, or fades after its time or once its quarry is gone. A saved game keeps how long it has flown and where its map's
-- picture lies; a loaded one seeks the nearest of the party.
function HomingOrb(self)
    self.updates = 0
    self.onsave = function(self, stream)
        local known = self.origin_x and 1 or 0
        SaveData(self, stream, self.updates, known, self.origin_x or 0, self.origin_y or 0)
    end
    self.onload = function(self, stream)
        local updates, known, x, y = LoadData(self, stream)
        self.updates = updates or 0
        if known == 1 then self.origin_x, self.origin_y = x, y end
    end
    self.onturn = function(self)
        self.updates = self.updates + 1
        local mx, my = GetMissileX(self), GetMissileY(self)
        if not self.origin_x then
            local px, py = Picture(mx, my)
            self.origin_x, self.origin_y = GetMissilePixelX(self) - px, GetMissilePixelY(self) - py
        end
        local quarry = self.quarry or GetNearestPartyMember(mx, my)
        local there, qx, qy = false
        if quarry then there, qx, qy = pcall(SquareOf, quarry) end
        if not there or self.updates > orb_updates then
            Burst(mx, my, kSparkles)
            return 0
        end
        if qx == mx and qy == my then
            Burst(mx, my, kSparkles)
            PlayerMessage("The orb of light bursts into sparks around ", GetCharName(quarry), ".")
            return 0
        end
        local px, py = Picture(qx, qy)
        local dx = self.origin_x + px - GetMissilePixelX(self)
        local dy = GetMissilePixelY(self) - (self.origin_y + py)
        local angle = GetMissileAngle(self)
        local turn = TurnBetween(angle, AngleAlong(angle, dx, dy))
        if turn > orb_turn then turn = orb_turn elseif turn < -orb_turn then turn = -orb_turn end
        SetMissileAngle(self, (angle + turn) % 256)
        local sin, cos = GetMissileSinCos((angle + turn) % 256)
        local speed = GetMissileSpeed(self)
        SetMissilePixelPosition(self, GetMissilePixelX(self) + (speed * cos + 32768) // 65536,
                                GetMissilePixelY(self) - (speed * sin + 32768) // 65536)
        return 1
    end
end
