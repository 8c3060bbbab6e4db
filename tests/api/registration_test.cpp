// The script API as a whole: the game's scripts find every function they
// are documented to have, and nothing else.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "api/luaexts.h"
#include "script/luastate.h"

namespace {

// Family by family, in the order of the API's documentation.
const char* const kApiNames[] = {
    "imod", "band", "bor", "bxor", "bnot", "shiftl", "shiftr", "GetDistance", "Random", "PlayerMessage",
    "PlayerPopupMessage", "PlayerPopupText", "PlayerPopupHTML", "ScenaricControl", "PlayerControl",
    "FetchSound", "ReleaseSound", "PlayBattleSound", "PlayActionSound", "PlayAmbienceSound", "CharAttachSound",
    "ObjectAttachSound", "MissileAttachSound", "DMIAttachSound", "DetachSound", "SetSoundLoop",
    "SetSoundVolume", "SetSoundFrequency", "PlayEffect", "FetchFringe", "ReleaseFringe", "GetNumInParty",
    "GetPartyMember", "IsCharInParty", "CharJoinParty", "CharLeaveParty", "CharSetPC", "GetCharID",
    "GetCharName", "GetCharGender", "GetCharSex", "GetCharAge", "GetCharGuild", "GetCharRace", "GetCharHands",
    "GetCharXP", "GetCharHP", "GetCharMaxHP", "GetCharExhaustion", "GetCharMaxExhaustion",
    "GetCharWeightAllowance", "GetCharCarriedWeight", "GetCharExhaustionMod", "GetCharEncumbranceMod",
    "GetCharOB", "GetCharDB", "GetCharAC", "GetCharSB", "GetCharSpeed", "GetCharMap", "GetCharX", "GetCharY",
    "GetCharMoney", "GetCharStat", "GetCharStatBonus", "GetCharSkill", "GetCharResistance", "GetCharStats",
    "GetCharStatBonuses", "GetCharSkills", "GetCharResistances", "GetCharNumItems", "GetCharItem",
    "GetCharItemByID", "GetCharUsedWeapon", "GetCharNumSpells", "GetCharSpell", "IsCharSpellKnown",
    "GetCharNumAffects", "GetCharAffect", "GetCharAffectType", "GetCharAffectP1", "GetCharAffectP2",
    "GetCharAffectDuration", "GetCharNumForeEffects", "GetCharNumBackEffects", "GetCharLastAttacker",
    "GetCharScheduledMoves", "HasCharScheduledActions", "CharAddMoney", "CharSubMoney", "CharWound", "CharHeal",
    "CharExhaust", "CharLoseHand", "CharAddXP", "CharSubXP", "CharLearnSpell", "CharForgetSpell",
    "CharAddAffect", "CharRemoveAffect", "CharAddEffect", "CharRemoveEffect", "CharBeamTo", "CharBeamToMap",
    "CharGetObject", "CharDropObject", "CharEquipItem", "CharUnEquipItem", "CharAttack", "CharCast",
    "CharFindPathTo", "CharFindPathAround", "CharFindPathToLocation", "CharFindEvadingPath", "CharMoveRandomly",
    "CharMoveTowards", "CharMoveAwayFrom", "CharFollowPath", "CharStopMoving", "CharScheduleAction",
    "CharCancelScheduledActions", "CharPerformScheduledActions", "CharSay", "AllocateFightGroup",
    "FreeFightGroup", "CharJoinFightGroup", "CharLeaveFightGroup", "CharProtectFightGroup",
    "CharStopProtectingFightGroup", "CharCacheLuaTriggers", "GetObjectID", "GetObjectName", "GetObjectDesc",
    "GetObjectGender", "GetObjectType", "GetObjectWeight", "GetObjectCost", "GetObjectAC", "GetObjectHandsUsed",
    "GetObjectCharges", "GetObjectMaxCharges", "GetObjectMinRange", "GetObjectRange", "GetObjectMaxRange",
    "GetObjectMaxItems", "GetObjectMaxWeight", "GetObjectSpellPower", "GetObjectAttack",
    "GetObjectContainedItems", "GetObjectContainedWeight", "GetObjectTotalWeight", "GetObjectOccurences",
    "GetObjectItem", "GetObjectCarrier", "GetObjectMap", "GetObjectX", "GetObjectY", "GetObjectKnowledgeLevel",
    "GetObjectLightsource", "GetObjectProtection", "GetObjectProtections", "GetObjectModifier",
    "GetObjectModifiers", "IsObjectActivated", "IsObjectEquippable", "IsObjectAutoEquip", "IsObjectContainer",
    "IsObjectWeapon", "IsObjectBulky", "IsObjectAutoUse", "IsObjectStackable", "IsObjectCostFixed",
    "ObjectRecharge", "ObjectDischarge", "ObjectAddItem", "ObjectRemoveItem", "ObjectSetMap", "ObjectSetPos",
    "ObjectSetKnowledgeLevel", "ObjectCreateLightsource", "ObjectDestroyLightsource", "ObjectCacheLuaTriggers",
    "GetPotionID", "GetPotionName", "GetPotionDesc", "GetPotionAddiction", "DoesPotionUseIngredient",
    "PotionCacheLuaTriggers", "GetSpellID", "GetSpellName", "GetSpellDesc", "GetSpellEffort", "GetSpellTime",
    "GetSpellTarget", "IsSpellHostile", "SpellCacheLuaTriggers", "GetMissileID", "GetMissileX", "GetMissileY",
    "GetMissilePixelX", "GetMissilePixelY", "GetMissileAngle", "GetMissilePixelAngle", "GetMissileSpeed",
    "GetMissileHeight", "GetMissileOwner", "SetMissileAngle", "SetMissilePosition", "SetMissilePixelPosition",
    "SetMissileSpeed", "GetMissileSinCos", "SetMissileLightsource", "RunStandardCourse",
    "MissileCacheLuaTriggers", "SpawnMissile", "GetNearestPartyMember", "GetNearestCharOfFightGroup",
    "GetNearestChar", "GetNearestEnemy", "EnsureMapIsLoaded", "SetMap", "GetMapGround", "GetMapFringe",
    "SetMapFringe", "SetTileBlockedFlags", "SetTileOpaqueFlags", "SetTileMissileBarrier", "SetTileExit",
    "GetDMIX", "GetDMIY", "GetFringe", "SetFringe", "EnableDMI", "DisableDMI", "IsDMIEnabled",
    "FindLightsource", "IsLightsourceOn", "SwitchLightsource", "SetLightsourceColor", "SetLightsourceFlicker",
    "SetLightsourceRadius", "GetLightsourceRed", "GetLightsourceGreen", "GetLightsourceBlue",
    "GetLightsourceFlicker", "GetLightsourceRadius", "IsCharAtLocation", "GetLocationCenter",
    "GetRandomPointInLocation", "CreateScope", "DestroyScope", "SetStopWatchAt", "SetStopWatchIn",
    "CancelStopWatch", "GetYear", "GetMonth", "GetDay", "GetRound", "GetElapsedRounds", "GetStartOfToday",
    "GetRoundsPerDay", "GetMonthName", "GetMonthNameOf", "GetDayName", "GetDayNameOf", "GetNumDaysInMonth",
    "GetMoon", "GetMoonPeriod", "GetLightIntensity", "GetSunRise", "GetSunSet", "SetRound", "SetDate",
    "GetTemperature", "GetTempClass", "GetTempClassName", "GetWind", "GetWindName", "GetPrecipClass",
    "GetPrecipClassName", "GetWeather", "GetWeatherName", "GetOvercast", "GetOvercastName",
    "GetPrecipitationAt", "GetPrecipitationNameAt", "GetSnowDepth", "SaveData", "LoadData", "CreateCharacter",
    "CreateObject",
};

// The functions this game adds to the documented ones. The documented
// weather functions only read the sky, which rolls each day at random; a
// scene that must bring rain, or a storm's strike, on time has these.
const char* const kGameOwnNames[] = {"SetPrecipitation", "StartLightning"};

// The names of the global functions of a state.
std::set<std::string> GlobalFunctions(lua_State* L) {
    // Only string keys that hold functions are collected; other values and non-string keys are
    // passed over.
    std::set<std::string> names;
    // The global table sits below the key that lua_next needs, hence the index -2.
    lua_pushglobaltable(L);
    lua_pushnil(L);
    // lua_next pops the key and pushes the next key and its value. It answers 0 once the table is
    // exhausted, and then only the table is left.
    while (lua_next(L, -2)) {
        // The key type is checked before lua_tostring, because converting a numeric key in place
        // would break lua_next's traversal.
        if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TFUNCTION) names.insert(lua_tostring(L, -2));
        // Pops the value and keeps the key, which lua_next needs to find the next entry.
        lua_pop(L, 1);
    }
    // Leaves the stack as it was on entry.
    lua_pop(L, 1);
    return names;
}

// The test uses its own state rather than a fixture. Comparing snapshots taken before and after
// registration isolates what RegisterLuaExtensions adds.
TEST(ScriptApiTableTest, RegistersEveryDocumentedFunctionAndOnlyTheGamesOwnBesides) {
    lua_State* L = OpenScriptState();
    ASSERT_NE(L, nullptr);
    // The base library's functions, such as print, are in this snapshot, so they count neither as
    // missing nor as undocumented.
    const std::set<std::string> before = GlobalFunctions(L);
    RegisterLuaExtensions(L);
    std::set<std::string> added;
    // A documented name that was already a global before registration is not in `added`, so it is
    // reported as missing.
    for (const std::string& name : GlobalFunctions(L))
        if (!before.count(name)) added.insert(name);
    // Closed before the checks, so a failed ASSERT below leaves no state open.
    CloseScriptState(L);

    // Built from the documented list first; the game's own names join it next, so both arrays
    // together must match the added names exactly.
    std::set<std::string> documented(std::begin(kApiNames), std::end(kApiNames));
    // The set drops repeats, so a name listed twice in kApiNames makes the two sizes differ.
    ASSERT_EQ(documented.size(), std::size(kApiNames)) << "a name is listed twice";
    // insert answers false for a name already present, so the game's own names may not repeat a
    // documented one.
    for (const char* name : kGameOwnNames) ASSERT_TRUE(documented.insert(name).second) << name;
    // missing holds names that are documented but not registered; unknown holds names that are
    // registered but listed in neither array.
    std::vector<std::string> missing, unknown;
    // The sets are walked in sorted order, so the first name reported is the smallest in byte
    // order.
    for (const std::string& name : documented)
        if (!added.count(name)) missing.push_back(name);
    for (const std::string& name : added)
        if (!documented.count(name)) unknown.push_back(name);
    // The message after << is built only when the expectation fails, so front() is called only on
    // a non-empty vector.
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, the first " << missing.front();
    // The same holds for unknown: its front() is reached only when it has at least one name.
    EXPECT_TRUE(unknown.empty()) << unknown.size() << " not documented, the first " << unknown.front();
}

}  // namespace
