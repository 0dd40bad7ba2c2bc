// Feeds files to a fuzz harness without libFuzzer: every file below each folder given (or the
// file itself), in name order. A folder that does not exist holds nothing yet. A harness that
// finds a fault stops the process, so the run fails on the first input that shows one.
//
// Each input runs on a thread with a 1 MB stack, smaller than a desktop main thread's and
// nearer a phone's or a browser's, so input that recurses without bound overflows here too
// rather than only under the sanitizers' bigger frames.
#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

namespace {

struct Input {
  const std::vector<uint8_t>* bytes;
};

void* RunOne(void* arg) {
  const auto* in = static_cast<const Input*>(arg);
  LLVMFuzzerTestOneInput(in->bytes->data(), in->bytes->size());
  return nullptr;
}

void RunOnSmallStack(const std::vector<uint8_t>& bytes) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 1 << 20);
  Input in{&bytes};
  pthread_t thread;
  if (pthread_create(&thread, &attr, RunOne, &in) != 0) {
    RunOne(&in);
  } else {
    pthread_join(thread, nullptr);
  }
  pthread_attr_destroy(&attr);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg = argv[i];
    std::error_code ec;
    if (fs::is_regular_file(arg, ec)) files.push_back(arg);
    if (!fs::is_directory(arg, ec)) continue;
    for (const auto& e : fs::recursive_directory_iterator(arg, ec))
      if (e.is_regular_file()) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::fprintf(stderr, "replaying %s\n", file.c_str());
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in && !in.eof()) {
      std::fprintf(stderr, "cannot read %s\n", file.c_str());
      return 1;
    }
    RunOnSmallStack(bytes);
  }
  std::printf("replayed %zu inputs\n", files.size());
  return 0;
}
