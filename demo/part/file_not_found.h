// file_not_found.h: what the demo part's file readers throw when a file cannot be opened.
#pragma once

// Carries nothing; each level that catches it throws a fresh one to its caller.
struct fileNotFound {};
