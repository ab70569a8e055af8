-- Grey smoke over a fire or a wreck: soft puffs that rise, grow, turn
-- slowly, drift with the breeze and fade out.
Smoke = {}

function Smoke.init(ps)
    local smoke = ps:createSubSystem()
    local emitter = smoke:createEmitter("box")
    emitter:setSize(1.5, 1.5, 1.5)
    emitter:setEmissionRate(7, 9)
    emitter:setTimeToLive(3.5, 5)
    emitter:setVelo(2.5, 4)
    emitter:setAngle(12)
    emitter:setParticleSize(2.5, 3.5)
    emitter:setRotationAngle(0, 6.28)

    local scale = smoke:createAffector("scale")
    scale:setScale(0, 1)
    scale:setScale(1, 3.5)
    local alpha = smoke:createAffector("alpha")
    alpha:setColour(0.5, 0.5, 0.52, 0.75)
    alpha:setAlpha(0, 0)
    alpha:setAlpha(0.1, 0.7)
    alpha:setAlpha(1, 0)
    local rotate = smoke:createAffector("rotate")
    rotate:setRotate(-25, 25)
    local friction = smoke:createAffector("friction")
    friction:set(0.15, 0.1)
    local breeze = smoke:createAffector("force")
    breeze:setForce(0.08, 0.02, 0.03)

    smoke:setTexture("particle_smoke.dds")
    smoke:setBlend("SrcAlpha", "InvSrcAlpha")
    smoke:setQuota(60)

    ps:setBoundingRadius(40)
    ps:setDeque(40)
end
