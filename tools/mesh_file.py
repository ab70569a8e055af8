"""The binary mesh file the mesh container reads (a model file "x.obj" is
read from "x.bin"): one material, the vertices, the indices and the face
materials. Shared by the content generators."""
import struct


def mesh_file(material, texture, vertices, indices, two_sided=True):
    """vertices: (x, y, z, nx, ny, nz, ARGB colour, u, v); indices: triangle list."""
    out = bytearray()
    out += struct.pack("<B", 1)
    # Material: name, texture and second texture lines, two-sided and
    # has-second-texture characters, two vectors, the third flag, an i32.
    out += material.encode() + b"\n" + texture.encode() + b"\n\n" + (b"1" if two_sided else b"0") + b"0"
    out += struct.pack("<6f", 0, 0, 0, 0, 0, 0) + b"0" + struct.pack("<i", -1)
    out += struct.pack("<I", len(vertices))
    for vertex in vertices:
        out += struct.pack("<6fI2f", *vertex)
    out += struct.pack("<I", len(indices))
    out += struct.pack("<%dH" % len(indices), *indices)
    faces = len(indices) // 3
    out += struct.pack("<I", faces)
    out += struct.pack("<%dI" % faces, *([0] * faces))
    return bytes(out)
