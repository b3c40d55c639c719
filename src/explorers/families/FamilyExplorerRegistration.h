#pragma once

// Makes the windows of this folder known to the window registry.
void RegisterFamilyExplorers();
