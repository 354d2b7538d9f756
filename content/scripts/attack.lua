-- attack: the battle-sprite animation of the records screen.
-- Only definitions at the top level.

-- Picks the sprite sheet cell for frame f of an attack whose blow lands at
-- frame impact: the four cells of the second row play through the wind-up
-- and hold on the blow, then the idle cycle of the first row resumes.
-- Arguments: x, y, (two unused), cell width, cell height, is left, frame,
-- impact frame, then values this animation does not use.
-- Results: x, y unchanged, the source x and y of the cell.
function MoveAttackXY(x, y, a, b, width, height, isLeft, frame, impact)
    width = width or 0
    height = height or 0
    frame = math.max(0, frame or 0)
    impact = math.max(1, impact or 50)
    if frame < impact then
        local column = math.min(3, math.floor(frame * 4 / impact))
        return x, y, width * column, height
    elseif frame < impact + 20 then
        return x, y, width * 3, height
    end
    return x, y, width * (math.floor(frame / 4) % 4), 0
end
