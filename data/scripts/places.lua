-- The demonstration's maps as places: what each does while the party is in
-- it, through the hooks of the class its map names.

-- The town tells when the sun goes down and when it comes up again. It
-- looks at the time of day once a round and speaks when sunset or sunrise
-- lies between this round and the one before, so that a clock set forward
-- or a new day beginning says nothing.
function Town(self)
    self.onframe = function(self)
        local now, before = GetRound(), self.last_round
        self.last_round = now
        if not before or now < before then return end
        if before < GetSunSet() and now >= GetSunSet() then
            PlayerMessage("The sun sets over the town, and dusk falls on the road.")
        elseif before < GetSunRise() and now >= GetSunRise() then
            PlayerMessage("Day breaks over the town.")
        end
    end
end
