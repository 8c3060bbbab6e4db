// The script API: every engine function the scripts call, registered as a
// global of the game's script state before any chunk runs.
//
// The functions come in families, registered in this order: messages and
// pop-ups, distance and random, sounds, control, fringes, calendar and
// weather, party and characters, fight groups, objects, potions, spells,
// nearest searches, missiles, map and tiles, locations, scopes, stop watches,
// map fixtures, tile flags, lights, maps, saved data, creation, sound handles,
// integer and bit operations. Each family is a luaL_Reg array ending with
// {nullptr, nullptr}; a family joins by adding its array to kLuaFamilies in
// luaexts.cpp at its place in that order. Only working functions are listed.
// A function that only reads its arguments, calls one engine function or
// member and pushes what it answers is one entry made by ScriptFunction
// (script/luabinder.h, with the engine's kinds in api/lentity.h); the others
// are written out with the readers of script/luaargs.h.
#pragma once

#include <lua5.4/lua.hpp>

// Registers every family's functions as globals of `L`.
void RegisterLuaExtensions(lua_State* L);

// The families, in registration order.
// PlayerMessage, PlayerPopupMessage, PlayerPopupText, PlayerPopupHTML
extern const luaL_Reg kMessageFunctions[];
extern const luaL_Reg kDistanceRandomFunctions[];  // GetDistance, Random
// FetchSound, ReleaseSound, PlayBattleSound, PlayActionSound,
// PlayAmbienceSound
extern const luaL_Reg kSoundFunctions[];
extern const luaL_Reg kControlFunctions[];  // ScenaricControl, PlayerControl
extern const luaL_Reg kFringeFunctions[];   // PlayEffect, FetchFringe, ReleaseFringe
// GetYear, GetMonth, GetDay, GetRound, GetElapsedRounds, GetStartOfToday,
// GetRoundsPerDay, GetMonthName, GetMonthNameOf, GetDayName, GetDayNameOf,
// GetNumDaysInMonth, GetMoon, GetMoonPeriod, GetLightIntensity, GetSunRise,
// GetSunSet, SetRound, SetDate; GetTemperature, GetTempClass,
// GetTempClassName, GetWind, GetWindName, GetPrecipClass,
// GetPrecipClassName, GetWeather, GetWeatherName, GetOvercast,
// GetOvercastName, GetPrecipitationAt, GetPrecipitationNameAt, GetSnowDepth
extern const luaL_Reg kCalendarFunctions[];
// GetNumInParty, GetPartyMember, IsCharInParty, CharJoinParty,
// CharLeaveParty, CharSetPC, CharBeamTo, CharBeamToMap, GetCharNumItems,
// GetCharItem, CharEquipItem
extern const luaL_Reg kPartyCharacterFunctions[];
// GetCharID to HasCharScheduledActions but GetCharScheduledMoves
extern const luaL_Reg kCharacterRecordFunctions[];
// CharAddMoney to CharRemoveEffect, and CharCacheLuaTriggers
extern const luaL_Reg kCharacterChangeFunctions[];
// CharGetObject, CharDropObject, CharUnEquipItem, CharAttack, CharCast,
// CharScheduleAction, CharCancelScheduledActions,
// CharPerformScheduledActions, CharSay
extern const luaL_Reg kCharacterActionFunctions[];
// GetCharScheduledMoves, CharFindPathTo to CharStopMoving
extern const luaL_Reg kCharacterMovementFunctions[];
// AllocateFightGroup, FreeFightGroup, CharJoinFightGroup, CharLeaveFightGroup,
// CharProtectFightGroup, CharStopProtectingFightGroup
extern const luaL_Reg kFightGroupFunctions[];
// GetObjectID to IsObjectActivated, IsObjectEquippable to IsObjectCostFixed,
// ObjectRecharge to ObjectCacheLuaTriggers
extern const luaL_Reg kObjectFunctions[];
// GetPotionID, GetPotionName, GetPotionDesc, GetPotionAddiction,
// DoesPotionUseIngredient, PotionCacheLuaTriggers
extern const luaL_Reg kPotionFunctions[];
// GetSpellID, GetSpellName, GetSpellDesc, GetSpellEffort, GetSpellTime,
// GetSpellTarget, IsSpellHostile, SpellCacheLuaTriggers
extern const luaL_Reg kSpellFunctions[];
// GetNearestPartyMember, GetNearestCharOfFightGroup, GetNearestChar,
// GetNearestEnemy
extern const luaL_Reg kNearestFunctions[];
// GetMissileID, GetMissileX, GetMissileY, GetMissilePixelX,
// GetMissilePixelY, GetMissileAngle, GetMissilePixelAngle, GetMissileSpeed,
// GetMissileHeight, GetMissileOwner, SetMissileAngle, SetMissilePosition,
// SetMissilePixelPosition, SetMissileSpeed, GetMissileSinCos,
// SetMissileLightsource, RunStandardCourse, MissileCacheLuaTriggers,
// SpawnMissile
extern const luaL_Reg kMissileFunctions[];
extern const luaL_Reg kMapTileFunctions[];         // GetMapGround, GetMapFringe, SetMapFringe
// IsCharAtLocation, GetLocationCenter, GetRandomPointInLocation
extern const luaL_Reg kLocationFunctions[];
extern const luaL_Reg kScopeFunctions[];           // CreateScope, DestroyScope
// SetStopWatchAt, SetStopWatchIn, CancelStopWatch
extern const luaL_Reg kStopWatchFunctions[];
// GetDMIX, GetDMIY, GetFringe, SetFringe, EnableDMI, DisableDMI, IsDMIEnabled
extern const luaL_Reg kMapFixtureFunctions[];
// SetTileBlockedFlags, SetTileOpaqueFlags, SetTileMissileBarrier, SetTileExit
extern const luaL_Reg kTileFlagFunctions[];
// FindLightsource, IsLightsourceOn, SwitchLightsource, SetLightsourceColor,
// SetLightsourceFlicker, SetLightsourceRadius, GetLightsourceRed,
// GetLightsourceGreen, GetLightsourceBlue, GetLightsourceFlicker,
// GetLightsourceRadius
extern const luaL_Reg kLightFunctions[];
extern const luaL_Reg kMapFunctions[];             // EnsureMapIsLoaded, SetMap
extern const luaL_Reg kSavedDataFunctions[];       // SaveData, LoadData
extern const luaL_Reg kCreationFunctions[];        // CreateCharacter, CreateObject
// CharAttachSound, ObjectAttachSound, DMIAttachSound, MissileAttachSound, DetachSound,
// SetSoundLoop, SetSoundVolume, SetSoundFrequency
extern const luaL_Reg kSoundHandleFunctions[];
extern const luaL_Reg kIntegerBitFunctions[];      // imod, band, bor, bxor, bnot, shiftl, shiftr
