#pragma once
// The off-screen pixel buffer. Start-up calls these now; their bodies come with that work.

void probe_pbuffer();
