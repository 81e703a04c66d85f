#pragma once

/// The version the banner shows and --version prints.
inline constexpr char kZanforVersion[] = "1.0a";
