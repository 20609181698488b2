/* Checks each argument with libvek, as the README shows. */
#include <stdio.h>
#include <string.h>
#include <vek/vek.h>

int main(int argc, char **argv) {
  char message[256];
  /* With NULL the library finds its data folder itself. On failure message holds the reason. */
  vek_data *data = vek_open(NULL, message, sizeof message);
  if (data == NULL) {
    fprintf(stderr, "example: %s\n", message);
    return 2;
  }
  for (int k = 1; k < argc; ++k) {
    vek_answer answer;
    vek_check(data, argv[k], strlen(argv[k]), &answer);
    if (answer.verdict == VEK_MALFORMED) {
      printf("%s: not nine digits\n", argv[k]);
    } else if (answer.verdict == VEK_NOT_VALID) {
      /* reasons is a set of bits, so one is tested with & and not by equality. */
      printf("%s: not valid%s\n", argv[k],
             answer.reasons & VEK_POCKETBOOK ? " (a pocketbook number)" : "");
    } else {
      /* A valid number may still have no place, and %s must not be given NULL. */
      printf("%s: valid, issued in %s, %d-%d\n", argv[k],
             answer.place != NULL ? answer.place : "an unknown place", answer.first_year,
             answer.last_year);
    }
  }
  printf("data of %s, libvek %s\n", vek_data_date(data), vek_version());
  vek_close(data);
  return 0;
}
