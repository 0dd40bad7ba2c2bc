#pragma once
// Registers the sandbox's components with the content.
namespace rf {
void RegisterSandboxTypes();
}
