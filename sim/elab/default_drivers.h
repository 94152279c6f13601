#pragma once
// Default drivers of ports: a port of mode out, inout, buffer or linkage whose signal bytes no
// process drives gets a process of its own ("<path>/<port>'default") that never wakes and whose
// driver holds the port's default value on exactly those bytes. Ports of inner instances come
// first: a port associated with the port of an enclosing instance is its source.

namespace vexa::sim {

struct Elaborator;

// Run once at the end of the process pass, after every other process is declared: takes the
// elaborator's `port_paths` and declares the default drivers in the kernel design, with their
// process models.
void declare_port_default_drivers(Elaborator& el);

}  // namespace vexa::sim
