-- generic (battle): the flight of projectiles on the 1040 x 330 battle picture.
-- Only definitions at the top level.
--
-- "MoveBullet" is called once per frame for every projectile in flight with
-- (angle, parameter, target x, target y, x, y, speed, name, frame) and returns
-- the projectile's new speed and angle; the game then moves it by that speed
-- along that angle (the hand axe along its first angle, and 0.75 slower every
-- frame). Angles are radians, 0 pointing right, growing clockwise on screen.
-- The flight reads nothing but its arguments.

local PI = math.pi
local TWO_PI = 2 * PI

-- A projectile starts at the striker's hands, 72 pixels below the striker's
-- sprite point; it aims at the same point of the target's sprite.
local AIM_DROP = 72

-- An angle brought into (-pi, pi].
local function Wrap(a)
    a = math.fmod(a + PI, TWO_PI)
    if a <= 0 then
        a = a + TWO_PI
    end
    return a - PI
end

-- `angle` turned toward `aim` by at most `turn` radians.
local function Steer(angle, aim, turn)
    local d = Wrap(aim - angle)
    if d > turn then
        d = turn
    elseif d < -turn then
        d = -turn
    end
    return angle + d
end

-- Whether (ax, ay) still lies ahead of a projectile at (x, y) heading along
-- `angle`. A projectile that has passed its aim (a miss) flies on.
local function Ahead(angle, x, y, ax, ay)
    return math.cos(angle) * (ax - x) + math.sin(angle) * (ay - y) > 0
end

local function Aim(x, y, ax, ay)
    return math.atan2(ay - y, ax - x)
end

-- The angle turned toward (ax, ay) by at most `turn`, until it has passed it.
local function Home(angle, x, y, ax, ay, turn)
    if not Ahead(angle, x, y, ax, ay) then
        return angle
    end
    return Steer(angle, Aim(x, y, ax, ay), turn)
end

-- ---------------------------------------------------------------------------
-- Flights by kind of projectile: each takes the call's arguments and returns
-- the new speed and angle.

-- Arrows, javelins, thrown lances and fire balls turn toward the target a
-- little each frame: a slanted throw (a lance, a shooter's shot) rises first
-- and comes down onto it.
local AIMED_TURN = 0.05

local function Aimed(angle, parameter, tx, ty, x, y, speed)
    return speed, Home(angle, x, y, tx, ty + AIM_DROP, AIMED_TURN)
end

-- The hand axe spins; the game flies it along its first angle, 0.75 slower
-- every frame, so that it turns back to the thrower. It leaves the hand at
-- the throwing speed (24): that first frame the speed becomes the one that
-- turns it round at the target, v * v - 0.75 v = 1.5 d for a distance d.
local AXE_THROW_SPEED = 24
local AXE_SLOWING = 0.75
local AXE_SPIN = 0.6

local function HandAxe(angle, parameter, tx, ty, x, y, speed)
    if speed == AXE_THROW_SPEED then
        local d = math.abs(tx - x)
        speed = (AXE_SLOWING + math.sqrt(AXE_SLOWING * AXE_SLOWING + 8 * AXE_SLOWING * d)) / 2
    end
    return speed, Wrap(angle + AXE_SPIN)
end

-- Ice shards fan out and close in on points above, at and below the target
-- by their parameters (0.1, 0.8, 1.2).
local ICE_SPREAD = 80
local ICE_TURN = 0.08

local function Ice(angle, parameter, tx, ty, x, y, speed)
    return speed, Home(angle, x, y, tx, ty + AIM_DROP + (parameter - 0.8) * ICE_SPREAD, ICE_TURN)
end

-- Thunder zigzags toward the target, a sharp turn each frame.
local THUNDER_ZIG = 0.45

local function Thunder(angle, parameter, tx, ty, x, y, speed, frame)
    local ax, ay = tx, ty + AIM_DROP
    if not Ahead(angle, x, y, ax, ay) then
        return speed, angle
    end
    local zig = frame % 2 == 0 and THUNDER_ZIG or -THUNDER_ZIG
    return speed, Aim(x, y, ax, ay) + zig
end

-- Worms wriggle toward the target, speeding up.
local WORM_TOP_SPEED = 8
local WORM_TURN = 0.15

local function Worm(angle, parameter, tx, ty, x, y, speed, frame)
    local ax, ay = tx, ty + AIM_DROP
    if not Ahead(angle, x, y, ax, ay) then
        return speed, angle
    end
    local wriggle = 0.5 * math.sin(frame * 0.6 + x * 0.05)
    return math.min(speed + 0.15, WORM_TOP_SPEED), Steer(angle, Aim(x, y, ax, ay) + wriggle, WORM_TURN)
end

-- The meteor falls onto the target, gathering speed.
local METEOR_TOP_SPEED = 24
local METEOR_TURN = 0.1

local function Meteor(angle, parameter, tx, ty, x, y, speed)
    return math.min(speed + 0.5, METEOR_TOP_SPEED), Home(angle, x, y, tx, ty + AIM_DROP, METEOR_TURN)
end

local FLIGHT_BY_NAME = {
    ["手斧"] = HandAxe,
    ["ブリザー"] = Ice,
    ["サンダー"] = Thunder,
    ["ウォーム"] = Worm,
    ["メテオ"] = Meteor,
    ["ファイアー"] = Aimed,
    ["エルファイアー"] = Aimed,
    ["ボルカノン"] = Aimed,
    ["手槍"] = Aimed,
    ["グラディウス"] = Aimed,
    ["ウイングスピア"] = Aimed,
    ["ナイトキラー"] = Aimed,
    ["ドラゴンランス"] = Aimed,
    ["パルティア"] = Aimed,
    ["クインクレイン"] = Aimed,
    ["サンダーボルト"] = Aimed,
    ["ファイアーガン"] = Aimed,
    ["エレファント"] = Aimed,
}

-- Bows end in "弓" and lances in "槍": their arrows and javelins are aimed.
local AIMED_ENDINGS = { "弓", "槍" }

local function FlightOf(name)
    local flight = FLIGHT_BY_NAME[name]
    if flight ~= nil then
        return flight
    end
    for _, ending in ipairs(AIMED_ENDINGS) do
        if #name > #ending and string.sub(name, -#ending) == ending then
            return Aimed
        end
    end
    return nil
end

function MoveBullet(angle, parameter, tx, ty, x, y, speed, name, frame)
    local flight = FlightOf(name or "")
    if flight == nil then
        -- Anything else flies straight on.
        return speed, angle
    end
    return flight(angle, parameter, tx, ty, x, y, speed, frame)
end
