// channel.h: render channels of the software 3D engine.
//
// Every 3D caller passes a render channel (its deck row) that selects per-channel scratch:
// the triangle edge tables, the texture row table and the object pipeline's state. Decks
// on different threads use different channels, so they never share scratch; two calls on
// one channel must not overlap in time.
#pragma once

constexpr int r3d_channel_count = 10;

// True for a channel that has scratch (0..9).
constexpr bool r3d_channel_valid(int channel)
{
    return channel >= 0 && channel < r3d_channel_count;
}
