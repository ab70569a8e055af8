-- Machine-gun tracer streaks: thin glowing quads stretched along their
-- flight. Shots drive their own particles through this effect; left to
-- itself it fires a steady stream along its node's x axis.
function ps_init(ps)
    local streaks = ps:createTypedSubSystem("tracer")
    local gun = streaks:createEmitter("simple")
    gun:setDirection(1, 0.05, 0)
    gun:setAngle(1.5)
    gun:setEmissionRate(12, 12)
    gun:setTimeToLive(0.5, 0.5)
    gun:setVelo(60, 60)
    gun:setParticleSize(0.07, 0.07)
    local glow = streaks:createAffector("alpha")
    glow:setColour(1, 0.9, 0.5, 1)
    streaks:setTexture("particle_spark.dds")
    streaks:setBlend("SrcAlpha", "One")
    streaks:setParticleSizeAspect(6)
    streaks:setQuota(20)

    ps:setBoundingRadius(60)
    ps:setDeque(70)
end
