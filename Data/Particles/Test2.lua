-- The developer's test effect (the console variable "d_psName"): a fire
-- with its smoke, built from those two definitions.
function ps_init(ps)
    import_psystem("Smoke", ps)
    import_psystem("Fire", ps)
    ps:setBoundingRadius(40)
end
