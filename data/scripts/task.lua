-- The merchant's task: Tobin asks the party to bring back his father's
-- silver locket from the cold cave. The heroes keep how far the party has
-- come with it in the saved game; the merchant gives the task and ends it.

Task = {
    -- The steps, in the order the party comes through them.
    untold = 0, given = 1, found = 2, done = 3,
    step = 0,
    -- The object record of the locket, and the reward: coins of the third
    -- kind, gold.
    locket = 15,
    -- The pack's character record: young wolves of last spring's litter,
    -- not the grown grey wolf that prowls by the town's entrance. The
    -- party meets the pack only a few minutes into the game, before a
    -- player has learned Odo's spells; three grown wolves all at once
    -- would kill Wren before a player had learned how the fight goes. Two
    -- young ones bite weaker and fall to one good arrow or sword stroke, so
    -- that a party that fights together wins, and a careless one still
    -- loses hit points. Where the pack lies: on the meadow at the east end
    -- of the road, before the way into the cave.
    wolf = 9,
    pack = {{40, 23}, {42, 23}},
    reward_kind = 2, reward_coins = 3,
}

-- The task only moves on: a step the party has passed is never taken back,
-- whichever hero's saved step comes last.
function Task.Reach(step)
    if step > Task.step then Task.step = step end
end

-- The locket, wherever it was found, counts as found.
function Task.Taken(hero, object)
    if GetObjectID(object) == Task.locket then Task.Reach(Task.found) end
end

-- Once the task is given, a pack of wolves comes down from the cave onto the
-- meadow the party must cross.
function Task.CallThePack()
    WolfPack = {}
    for _, square in ipairs(Task.pack) do CreateCharacter(Task.wolf, "TOWN", square[1], square[2]) end
    WolfPack = nil
end
