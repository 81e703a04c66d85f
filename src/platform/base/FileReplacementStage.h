#pragma once

/// The points of a file replacement after which a test may make it fail: the new
/// contents written to the temporary file, and that file renamed over the old one.
enum class FileReplacementStage { TemporaryWritten, Renamed };
