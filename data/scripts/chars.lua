-- Character classes of the demonstration game. A class function fills a
-- character's table with its hooks; every hook that allows or refuses
-- answers explicitly (nil counts as a refusal).

local letter_record = 12

-- How near an enemy the party knows must be for an idle hero to go for it
-- by itself: eight steps, straight or diagonal, as the nearest searches
-- measure (5 a straight step, 7 a diagonal one), about as far as a hero
-- sees. A hero comes to the help of a fellow fighting in sight, but does
-- not run off across the map after an enemy it only heard of.
local hero_reach = 56

-- A think hook that sends a character with nothing else to do at the one
-- `nearest` finds, when that one is within `reach`. Answers 1, so that the
-- character's orders run as usual.
local function GoingForTheNearest(nearest, reach)
    return function(self)
        local foe, distance = nearest(self)
        if foe and distance <= reach then GoFor(self, foe) end
        return 1
    end
end

-- How near every party member an enemy must be for the player to see it, in
-- the steps GetDistance counts: the map view follows the party, and six
-- steps from each of them stay within the ground the view shows around it.
local in_view_reach = 6

-- Whether the enemy stands within in_view_reach of every party member on
-- its map: the party is what the player keeps on the screen.
local function NearTheWholeParty(foe)
    local map, x, y = GetCharMap(foe), GetCharX(foe), GetCharY(foe)
    for n = 0, GetNumInParty() - 1 do
        local member = GetPartyMember(n)
        if GetCharMap(member) == map and GetDistance(x, y, GetCharX(member), GetCharY(member)) > in_view_reach then
            return false
        end
    end
    return true
end

-- A hero whose target has fallen, or who was never given one, goes for the
-- nearest enemy still standing near it: the fight goes on without a click
-- on every wolf. It starts no fight the player cannot see: an enemy away
-- from the party is left alone until it strikes (the "onattack" hook
-- answers that).
local function GetNearestEnemyInView(self)
    local foe, distance = GetNearestEnemy(self)
    if foe and NearTheWholeParty(foe) then return foe, distance end
end
local TakeUpTheFight = GoingForTheNearest(GetNearestEnemyInView, hero_reach)

-- A hero is the player's from the moment it comes into the world; the start
-- script, when it defines FitOutHero, fits it out.
--
-- Each hero remembers how far it has come in the errand of the merchant's
-- letter (0 at the start, 1 once the letter is in hand) and keeps it in the
-- saved game as data of its own, and with it how far the party has come in
-- the merchant's task.
function Hero(self)
    self.errand_step = 0
    self.oncreate = function(self)
        CharSetPC(self, 1)
        if FitOutHero then FitOutHero(self) end
    end
    self.onget = function(self, object)
        if GetObjectID(object) == letter_record and self.errand_step < 1 then self.errand_step = 1 end
        Task.Taken(self, object)
        return 1
    end
    self.onsave = function(self, stream) SaveData(self, stream, self.errand_step, Task.step) end
    self.onload = function(self, stream)
        local errand, task = LoadData(self, stream)
        self.errand_step = errand or 0
        Task.Reach(task or Task.untold)
    end
    -- A draught handed to a hero is drunk by it; the flask stays with it.
    self.ongiven = function(self, giver, object)
        if object.drink then object:drink(self) end
        return 1
    end
    self.onequip = function(self, object) return 1 end
    self.onunequip = function(self, object) return 1 end
    -- A hero left standing in a fight answers it by itself; what the player
    -- ordered comes first (GoFor, below, leaves a busy hero alone).
    self.onattack = function(self, attacker, weapon) GoFor(self, attacker) end
    self.think = TakeUpTheFight
end

-- Talk: a line the player says reaches the listener's "say" hook in lower
-- case; the answer is looked up among the character's topics, and offers
-- the topics' keywords again, so that the player can go on choosing. A
-- line nobody understands gets the shrug.
local function Answer(self, other, text, topics)
    local answer = topics.answers[text] or topics.shrug
    CharSay(self, other, answer, topics.keywords)
end

-- A creature that cannot talk: whatever is said to it, it answers with a
-- sound and offers no keywords, so the talk window shows no words for it.
local function Wordless(sound)
    return function(self, other, text) CharSay(self, other, sound) end
end

local villager_topics = {
    keywords = {"mill", "merchant", "bye"},
    answers = {
        hello = "Good day to you, $NAME).",
        name = "I am $SELFNAME). Everybody knows me here.",
        village = "Small and quiet, with a mill by the stream and a market on the square.",
        mill = "The old mill stands past the meadow. Nobody grinds there since the wolves came.",
        merchant = "Tobin? He has been grumbling all morning about a letter he lost in his hall.",
        bye = "Mind the wolves on the road.",
    },
    shrug = "I would not know about that.",
}

-- A villager may be given an errand (a function run at every think, for as
-- long as it is set); the hook itself is always there, since a class's
-- hooks are looked up once, when it is made.
function Villager(self)
    self.think = function(self)
        if self.errand then self.errand(self) end
    end
    self.oncreate = function(self)
        if Welcome then Welcome(self) end
    end
    self.ongiven = function(self, giver, object) return 1 end
    self.say = function(self, other, text) Answer(self, other, text, villager_topics) end
    self.description = function(self)
        return "One of the village's folk, going about the day's work."
    end
end

local merchant_topics = {
    keywords = {"wares", "letter", "wolves", "cave", "bye"},
    answers = {
        hello = "Well met, $NAME)! I hoped somebody would come along the west road.",
        name = "Tobin, merchant of this town. My stall is on the square, my house beside it.",
        village = "A fine town for trade, if only the road were safe.",
        wares = "Cloth from the coast, salt, oil for your lamps, at my stall on the square.",
        letter = "A letter? I dropped one in my hall this morning, and it matters. Bring it to me if you find it.",
        wolves = "They come down from the cold cave and lie on the meadow by the road. Keep your swords at hand.",
        bye = "Safe roads, $NAME).",
    },
    shrug = "I do not follow you, $NAME).",
}

-- What the merchant says of the cave at each step of his task after the
-- first, by the step's name.
local cave_answers = {
    given = "Have you found my father's locket? The cave lies beyond the east end of the road.",
    found = "You have it? Then give it to me, $NAME), and the gold is yours.",
    done = "Leave the cave to the dead now, $NAME). You have done enough.",
}

-- Asked about the cave the first time, the merchant gives his task and
-- walks a few steps east to show the way; he comes back to wait for the
-- party by the road.
local function GiveTheTask(self, hero)
    Task.Reach(Task.given)
    Task.CallThePack()
    CharSay(self, hero, "The cold cave, at the east end of the road. My father went in last winter "
            .. "and never came out. Bring me back his silver locket, $NAME), and three gold coins are yours.",
            merchant_topics.keywords)
    local x, y = GetCharX(self), GetCharY(self)
    PlayScene(self, hero, {
        {x + 1, y + 1}, {x + 2, y + 1}, {x + 3, y + 1},
        function() PlayerMessage("Tobin: There, past the meadow, where the road ends. Mind the wolves!") end,
        Pause, Pause,
        {x + 2, y + 1}, {x + 1, y + 1}, {x, y},
    })
end

-- The locket given back ends the task: the merchant pays, and is quiet
-- for a while with it in his hand.
local function EndTheTask(self, hero)
    Task.Reach(Task.done)
    CharAddMoney(hero, Task.reward_kind, Task.reward_coins)
    CharSay(self, hero, "My father's locket! You went into the dark for it, $NAME). "
            .. "Here are your three gold coins, and my thanks for as long as I keep a stall.", {"bye"})
    PlayScene(self, hero, {
        function() PlayerMessage("Tobin opens the locket and is silent for a while.") end,
        Pause, Pause,
        function() PlayerMessage("Tobin: The town will hear what you have done.") end,
        Pause,
        function() PlayerMessage("The merchant's task is done.") end,
    })
end

local function AnswerTheCave(self, hero)
    if Task.step == Task.untold then
        GiveTheTask(self, hero)
    else
        local step = Task.step >= Task.done and "done" or Task.step >= Task.found and "found" or "given"
        CharSay(self, hero, cave_answers[step], merchant_topics.keywords)
    end
end

-- The merchant talks trade and gives his task. He waits for the letter he
-- lost and for the locket: either, given to him, is answered at once.
function Merchant(self)
    Villager(self)
    self.oncreate = function(self)
        if MarketWatch then MarketWatch.trade = AllocateFightGroup(self) end
    end
    self.say = function(self, other, text)
        if text == "cave" then
            AnswerTheCave(self, other)
        else
            Answer(self, other, text, merchant_topics)
        end
    end
    self.ongiven = function(self, giver, object)
        local record = GetObjectID(object)
        if record == letter_record then
            CharSay(self, giver, "My letter! Thank you, $NAME). It says the dead walk in the cold cave again. "
                    .. "Ask me about the cave, if you are brave enough.", {"cave", "bye"})
        elseif record == Task.locket and Task.step < Task.done then
            EndTheTask(self, giver)
        else
            CharSay(self, giver, "Kind of you, $NAME).")
        end
        return 1
    end
    self.description = function(self)
        return "Tobin the merchant waits by the road, a few steps from the gate, watching for travellers."
    end
end

local sword_record = 0

-- A character with nothing else to do goes for `target`. The attack stays
-- and strikes each time it may, so a hook that runs every turn orders it
-- once rather than piling up orders.
function GoFor(self, target)
    if target ~= self and not HasCharScheduledActions(self) then CharScheduleAction(self, 1, target) end
end

local guard_topics = {
    keywords = {"merchant", "bye"},
    answers = {
        hello = "Move along, $NAME). The market is quiet, and I mean to keep it so.",
        name = "A guard in Tobin's pay. My name is my own business.",
        village = "Quiet enough, but for the wolves on the road and what walks in the cold cave.",
        merchant = "Tobin pays on time and worries about everything. Ask him yourself, by the west gate.",
        bye = "Keep out of trouble.",
    },
    shrug = "Not my business, $NAME).",
}

-- A guard holds its sword from the start; hired for the market's watch, it
-- joins the other guards' group and protects the merchant's. It answers a
-- blow against its fellows or against those it protects by going for the
-- attacker.
function Guard(self)
    self.oncreate = function(self)
        if EquipFirst then EquipFirst(self, sword_record) end
        local watch = MarketWatch
        if not watch then return end
        if watch.guards then CharJoinFightGroup(self, watch.guards) else watch.guards = AllocateFightGroup(self) end
        if watch.trade then CharProtectFightGroup(self, watch.trade) end
    end
    local function StrikeBack(self, attacker, victim)
        GoFor(self, attacker)
        return 1
    end
    self.on_group_attacked = StrikeBack
    self.on_protected_attacked = StrikeBack
    self.ongiven = function(self, giver, object) return 0 end
    self.say = function(self, other, text) Answer(self, other, text, guard_topics) end
    self.description = function(self)
        return "A guard in the merchant's pay, watching the market."
    end
end

-- How near a party member must come before a wolf goes for it: two
-- diagonal steps, as the nearest searches measure (5 a straight step, 7 a
-- diagonal one). Farther off, it keeps to its meadow.
local wolf_reach = 14

local GoForTheNearestHero = GoingForTheNearest(GetNearestPartyMember, wolf_reach)

-- Wolves made while a pack gathers (WolfPack set) hunt as one: the first
-- founds the pack's fight group and the others join it, so that a blow
-- against one brings the rest at the attacker. A wolf has no words: whatever
-- a hero says to it, it growls, and offers nothing to answer.
function Wolf(self)
    self.oncreate = function(self)
        local pack = WolfPack
        if not pack then return end
        if pack.group then CharJoinFightGroup(self, pack.group) else pack.group = AllocateFightGroup(self) end
    end
    self.on_group_attacked = function(self, attacker, victim)
        GoFor(self, attacker)
        return 1
    end
    self.think = GoForTheNearestHero
    self.say = Wordless("Grrr... (it bares its teeth)")
    -- Leaves the world and drops its pelt.
    self.ondeath = function(self) return 5 end
    self.ongiven = function(self, giver, object) return 0 end
end

-- The dead that walk the cave hold a mace; what they carry falls where they
-- fall apart. The skeleton lies still in the deep chamber until a hero comes
-- in: the chamber (a scope on its location) tells it, the bones rattle, and
-- a few game seconds later (a stop watch) it rises and goes for that hero,
-- and from then on for whoever comes near, as the wolves do. A blow wakes
-- it at once. The scope belongs to the cave's map, so the skeleton watches
-- the chamber again whenever the cave becomes the current map.
local mace_record = 13
local deep_chamber = "DEEP"
local rising = "RISE"
local rounds_to_rise = 60

local function Rise(self, foe)
    if self.risen then return end
    self.risen = true
    CancelStopWatch(self, rising)
    PlayerMessage("The skeleton rises, its mace in its hand.")
    if foe then GoFor(self, foe) end
end

function Skeleton(self)
    self.oncreate = function(self)
        if EquipFirst then EquipFirst(self, mace_record) end
    end
    self.onactivate = function(self)
        DestroyScope(self, deep_chamber)
        CreateScope(self, deep_chamber)
    end
    self.onenterscope = function(self, location, who)
        if self.risen or self.stirred or not IsCharInParty(who) then return end
        self.stirred = who
        PlayerMessage("Bones rattle in the dark of the deep chamber.")
        SetStopWatchIn(self, rising, rounds_to_rise)
    end
    self.onevent = function(self, event)
        if event == rising then Rise(self, self.stirred) end
    end
    self.onattack = function(self, attacker, weapon) Rise(self, attacker) end
    self.think = function(self)
        if self.risen then return GoForTheNearestHero(self) end
        return 1
    end
    self.ondeath = function(self) return 5 end
    self.ongiven = function(self, giver, object) return 0 end
    self.say = Wordless("(its jaw clacks; no word comes out)")
end
