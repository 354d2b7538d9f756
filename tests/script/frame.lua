-- A frame drawn the way the game's scripts draw: 2D shapes, an image, strings,
-- a lit 3D model and a billboard, through the binding table only.
-- Globals set by the test: `image` (a graph), `model` (a model handle), and
-- `V` (x, y, z -> VECTOR) where the game's VGetFromLua is not registered.
local vector = VGetFromLua or V

function DrawFrame(turn)
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
  DrawBox(0, 0, WIDTH, HEIGHT, GetColor(16, 24, 48), 1)
  -- shapes
  DrawBox(20, 20, 120, 80, GetColor(255, 0, 0), 1)
  DrawCircle(180, 50, 30, GetColor(0, 255, 0))
  DrawTriangle(240, 80, 290, 20, 340, 80, GetColor(0, 0, 255), 1)
  DrawLine(20, 100, 340, 100, GetColor(255, 255, 0), 3)
  DrawOval(420, 50, 50, 25, GetColor(0, 255, 255), 0)
  -- an image, plain and turned, half transparent
  DrawGraph(20, 130, image, 1)
  DrawRotaGraph(150, 162, 1.5, turn, image, 1)
  SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128)
  DrawExtendGraph(220, 130, 300, 194, image, 1)
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0)
  -- strings
  DrawString(20, 220, "Tavrin Morvade", GetColor(255, 255, 255))
  DrawNumberToI(20, 250, 12345, 10, GetColor(255, 128, 0))
  -- 3D: a lit model and a billboard under the default camera
  SetUseZBuffer3D(1)
  SetWriteZBuffer3D(1)
  SetUseLighting(1)
  ChangeLightTypeDir(vector(0.3, -0.5, 1.0))
  MV1SetPosition(model, vector(400, 160, 0))
  MV1SetScale(model, vector(60, 60, 60))
  MV1SetRotationXYZ(model, vector(0.6, turn, 0))
  MV1DrawModel(model)
  DrawBillboard3D(vector(560, 160, 0), 0.5, 0.5, 80, turn, image, 1)
  SetUseZBuffer3D(0)
  SetWriteZBuffer3D(0)
end
