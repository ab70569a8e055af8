-- Dust thrown up behind wheels and tracks: low, sandy puffs that spread
-- and settle.
Dust = {}

function Dust.init(ps)
    local dust = ps:createSubSystem()
    local emitter = dust:createEmitter("box")
    emitter:setSize(0.5, 2, 1)
    emitter:setEmissionRate(10, 14)
    emitter:setTimeToLive(1.5, 2.5)
    emitter:setVelo(0.8, 1.6)
    emitter:setAngle(60)
    emitter:setParticleSize(1.2, 2)
    emitter:setRotationAngle(0, 6.28)
    local scale = dust:createAffector("scale")
    scale:setScale(0, 1)
    scale:setScale(1, 2.5)
    local alpha = dust:createAffector("alpha")
    alpha:setColour(0.7, 0.62, 0.48, 0.6)
    alpha:setAlpha(0, 0.6)
    alpha:setAlpha(1, 0)
    local settle = dust:createAffector("force")
    settle:setForce(0, -0.3, 0)
    local friction = dust:createAffector("friction")
    friction:set(0.5, 0.5)
    dust:setTexture("particle_dust.dds")
    dust:setBlend("SrcAlpha", "InvSrcAlpha")
    dust:setQuota(50)

    ps:setBoundingRadius(20)
    ps:setDeque(35)
end
