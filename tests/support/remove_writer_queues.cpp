// remove_writer_queues FOLDER...: removes the writers' semaphores keyed by
// the files under each folder, for the test scripts.
#include "writer_queues.h"

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        RemoveWriterQueuesUnder(argv[i]);
    return 0;
}
