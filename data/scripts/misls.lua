-- Missile classes of the demonstration game. An arrow or a thrown dagger
-- shows a blow the attack has already dealt: its hooks add nothing to it.
-- Spells' missiles deal their own harm. Every "onturn" answers explicitly:
-- 1 flies on, 0 (or nil) ends the flight.

-- Effects of the misc archive.
local kSparkles = 10
local kFireBurst = 11
local kSmoke = 12
local kFireWound = 1

local function Burst(x, y, sprite)
    if PlayEffect then PlayEffect(nil, x, y, 0, sprite) end
end

function Arrow(self)
end

function ThrownDagger(self)
end

-- Burns what it strikes and bursts into flame against a wall.
function FireBolt(self)
    self.onhitchar = function(self, character)
        if CharWound then CharWound(character, 6, kFireWound) end
        if GetCharX then Burst(GetCharX(character), GetCharY(character), kFireBurst) end
    end
    self.onhitbarrier = function(self, x, y)
        Burst(x, y, kFireBurst)
        Burst(x, y, kSmoke)
    end
end

-- Drifts through walls and people alike and fades where its way ends.
function WillOWisp(self)
    self.onexhaust = function(self, x, y)
        Burst(x, y, kSparkles)
    end
end

-- Picture coordinates of a square, up to the map's offset, which directions
-- do not need.
local function Picture(x, y)
    return (x - y) * 24, (x + y) * 12
end

-- Turns towards its quarry (the one it was sent after, else the first of
-- the party) every update and flies on; it ends on the quarry's square, or
-- after its time.
function HomingOrb(self)
    self.updates = 0
    self.onturn = function(self)
        self.updates = self.updates + 1
        if self.updates > 400 or not (RunStandardCourse and SetMissileAngle and GetMissileX) then return 0 end
        local quarry = self.quarry or (GetPartyMember and GetPartyMember(0))
        if quarry and GetCharX then
            local x, y = GetCharX(quarry), GetCharY(quarry)
            local mx, my = GetMissileX(self), GetMissileY(self)
            if x == mx and y == my then return 0 end
            local px, py = Picture(mx, my)
            local qx, qy = Picture(x, y)
            local angle = math.floor(math.atan(py - qy, qx - px) * 128 / math.pi + 0.5) % 256
            SetMissileAngle(self, angle)
        end
        return RunStandardCourse(self)
    end
end
