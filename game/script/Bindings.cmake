# The binding table: generated at build time by tolua++ 5.1 from Bindings.pkg,
# then finished by tools/tolua/finish.lua (number conversions, type tests,
# type order, collectors of structure results).
#
# Sets TAVRIN_GAME_GENERATED_SOURCES for game/CMakeLists.txt.

find_program(TAVRIN_LUA51_INTERPRETER NAMES lua5.1 REQUIRED)

# The 3D registrations need the kit's 3D half (kit/Model.h and its sources).
if(EXISTS ${CMAKE_SOURCE_DIR}/platform/kit/include/kit/Model.h)
  set(tavrin_bindings_3d_default ON)
else()
  set(tavrin_bindings_3d_default OFF)
endif()
option(TAVRIN_BINDINGS_3D "Register the kit's 3D functions for scripts" ${tavrin_bindings_3d_default})

# Names registered for scripts whose functions the build does not have.
set(tavrin_bindings_missing)
if(NOT TAVRIN_BINDINGS_3D)
  list(APPEND tavrin_bindings_missing
    DrawPrimitive3D DrawPrimitiveIndexed3D DrawPolygon3D DrawPolygonIndexed3D DrawPolygon3DBase
    DrawGraph3D DrawExtendGraph3D DrawRotaGraph3D DrawRota2Graph3D DrawModiBillboard3D DrawBillboard3D
    DrawLine3D DrawTriangle3D DrawCube3D DrawSphere3D DrawCapsule3D DrawCone3D
    SetCameraNearFar SetCameraPositionAndTarget_UpVecY SetCameraPositionAndTargetAndUpVec
    SetCameraPositionAndAngle SetCameraViewMatrix SetCameraScreenCenter SetupCamera_Perspective
    SetupCamera_Ortho SetupCamera_ProjectionMatrix SetCameraDotAspect
    MV1LoadModel MV1DuplicateModel MV1DeleteModel MV1SetLoadModelReMakeNormal
    MV1SetLoadModelReMakeNormalSmoothingAngle MV1SetLoadModelPositionOptimize MV1DrawModel MV1DrawFrame
    MV1DrawMesh MV1DrawModelDebug MV1GetLocalWorldMatrix MV1SetPosition MV1GetPosition MV1SetScale
    MV1GetScale MV1SetRotationXYZ MV1GetRotationXYZ MV1SetRotationZYAxis MV1SetRotationMatrix
    MV1GetRotationMatrix MV1SetMatrix MV1GetMatrix MV1SetVisible MV1GetVisible MV1SetDifColorScale
    MV1GetDifColorScale MV1SetSpcColorScale MV1GetSpcColorScale MV1SetEmiColorScale MV1GetEmiColorScale
    MV1SetAmbColorScale MV1GetAmbColorScale MV1GetSemiTransState MV1SetOpacityRate MV1GetOpacityRate
    MV1SetUseZBuffer MV1SetWriteZBuffer MV1SetZBufferCmpType MV1SetZBias MV1SetUseVertDifColor
    MV1SetUseVertSpcColor MV1SetSampleFilterMode MV1SetMaxAnisotropy MV1SetWireFrameDrawFlag
    SetUseLighting SetMaterialUseVertDifColor SetMaterialUseVertSpcColor SetMaterialParam SetUseSpecular
    SetGlobalAmbientLight ChangeLightTypeDir ChangeLightTypeSpot ChangeLightTypePoint SetLightEnable
    SetLightDifColor SetLightSpcColor SetLightAmbColor SetLightDirection SetLightPosition
    SetLightRangeAtten SetLightAngle GetLightType GetLightEnable GetLightDifColor GetLightSpcColor
    GetLightAmbColor GetLightDirection GetLightPosition GetLightRangeAtten GetLightAngle
    CreateDirLightHandle CreateSpotLightHandle CreatePointLightHandle DeleteLightHandle
    DeleteLightHandleAll SetLightTypeHandle SetLightEnableHandle SetLightDifColorHandle
    SetLightSpcColorHandle SetLightAmbColorHandle SetLightDirectionHandle SetLightPositionHandle
    SetLightRangeAttenHandle SetLightAngleHandle GetLightTypeHandle GetLightEnableHandle
    GetLightDifColorHandle GetLightSpcColorHandle GetLightAmbColorHandle GetLightDirectionHandle
    GetLightPositionHandle GetLightRangeAttenHandle GetLightAngleHandle
    MV1SetTextureGraphHandle MV1SetFrameTextureAddressTransform MV1SetFrameTextureAddressTransformMatrix
    MV1ResetFrameTextureAddressTransform)
endif()
list(JOIN tavrin_bindings_missing "," tavrin_bindings_missing_arg)

set(tavrin_bindings_pkg ${CMAKE_CURRENT_LIST_DIR}/Bindings.pkg)
set(tavrin_bindings_raw ${CMAKE_CURRENT_BINARY_DIR}/BindingsGenerated.cpp)
set(tavrin_bindings_out ${CMAKE_CURRENT_BINARY_DIR}/BindingsTable.cpp)
set(tavrin_bindings_finish ${CMAKE_SOURCE_DIR}/tools/tolua/finish.lua)

add_custom_command(
  OUTPUT ${tavrin_bindings_out}
  COMMAND ${TOLUA_GENERATOR} -n Bindings -o ${tavrin_bindings_raw} ${tavrin_bindings_pkg}
  COMMAND ${TAVRIN_LUA51_INTERPRETER} ${tavrin_bindings_finish} ${tavrin_bindings_raw} ${tavrin_bindings_out}
          "${tavrin_bindings_missing_arg}"
  DEPENDS ${tavrin_bindings_pkg} ${tavrin_bindings_finish} ${CMAKE_CURRENT_LIST_FILE}
  WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR}
  COMMENT "Generating the script binding table"
  VERBATIM)

# The generated code is the generator's: its style is not ours to warn about.
set_source_files_properties(${tavrin_bindings_out} PROPERTIES COMPILE_OPTIONS "-Wno-unused-label;-Wno-unused-variable")
if(TAVRIN_BINDINGS_3D)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/BindingsSupport.cpp PROPERTIES
    COMPILE_DEFINITIONS TAVRIN_BINDINGS_3D=1)
endif()

set(TAVRIN_GAME_GENERATED_SOURCES ${tavrin_bindings_out})

# For the binding tests: which names are left out, and whether 3D is in.
set_property(GLOBAL PROPERTY TAVRIN_BINDINGS_MISSING "${tavrin_bindings_missing}")
set_property(GLOBAL PROPERTY TAVRIN_BINDINGS_3D "${TAVRIN_BINDINGS_3D}")
