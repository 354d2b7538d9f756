-- Map 0: the prologue's battlefield, a valley road between woods and a lake.
-- The open ground in the west (columns 2-7, rows 2-6) is where the prologue
-- places its two sides; two forts, a village by the lake, and within the
-- western party's reach a door, a drawbridge and a chest; in the north a
-- house and a second village for the leader. No cell to seize: the battle is
-- won by routing the enemy.
MAPS[0] = {
    ground = {
    --   012345678901234567
        "ffff..r...ffmmmppp", -- 0
        "f.....r....f..mmpp", -- 1
        "ff......r.....h.mm", -- 2
        "........r...F...hm", -- 3
        "........rrrrr.....", -- 4
        "f.......r....u..ff", -- 5
        "ff......r......fff", -- 6
        "......F.r..ww.....", -- 7
        "..h....rr.wwww....", -- 8
        "..hh..r...wwcc..f.", -- 9
        "s....r......cc..ff", -- 10
        "ss..r..f.......fff", -- 11
        "sss.r......f...fff", -- 12
    },
    cells = {
        { 14, 7, 2, 291 },   -- a village by the lake (3291), two turns from the
        { 14, 7, 3, 700 },   -- leader's start, where the thief arrives on the third
        { 0, 3, 2, 42 },     -- a door (3042) on the western edge
        { 2, 7, 2, 325 },    -- a drawbridge (3325), raised
        { 2, 1, 2, 323 },    -- a closed chest (3323) in the northern clearing
        { 2, 1, 4, 105 },    -- holding "きずぐすり"
        { 5, 1, 2, 286 },    -- a house (3286) in the north
        { 5, 1, 3, 200 },    -- whose event runs on every visit
        { 1, 1, 2, 291 },    -- a second village (3291), for the leader
        { 1, 1, 3, 600 },    -- not yet visited
    },
}
