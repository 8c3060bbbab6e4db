/*
 * Keeps a map's id and optional script class across saves, and names the four hooks the scripting
 * base looks up. Load reads fields in Save's order.
 */
#include "map/mapscript.h"

#include <utility>

MapScriptHandler::MapScriptHandler(lua_State* L, uint32_t map, std::string class_name)
    : ScriptedObject(L), map_(map), class_name_(std::move(class_name)) {}

void MapScriptHandler::CacheLuaTriggers() {
    CacheLuaTrigger("onenter", kMapOnEnterTrigger);
    CacheLuaTrigger("onleave", kMapOnLeaveTrigger);
    CacheLuaTrigger("onwalk", kMapOnWalkTrigger);
    CacheLuaTrigger("onframe", kMapOnFrameTrigger);
}

void MapScriptHandler::Save(SaveStream& stream) {
    ScriptedObject::Save(stream);
    stream.Save32(map_);
    stream.Save32(class_name_.empty() ? 0 : 1);
    if (!class_name_.empty()) stream.SaveString(class_name_);
    FireOnSave(stream);
}

void MapScriptHandler::Load(LoadStream& stream) {
    ScriptedObject::Load(stream);
    const uint32_t map = stream.Load32();
    const uint32_t has_class = stream.Load32();
    // A flag other than 0 or 1 fails the stream; nothing is assigned until every read succeeds, so
    // a failed load keeps the old id and class.
    if (has_class > 1) stream.Fail();
    const std::string class_name = has_class == 1 ? stream.LoadString() : std::string();
    if (!stream.ok()) return;
    map_ = map;
    class_name_ = class_name;
    if (!class_name_.empty()) SetClass(class_name_.c_str());
    FireOnLoad(stream);
}
