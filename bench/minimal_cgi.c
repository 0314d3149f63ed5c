/* The smallest useful CGI program: a fixed page of the size of the start page. */
#include <stdio.h>
#include <string.h>

int main(void) {
  static char page[600];
  memset(page, 'x', sizeof page - 1);
  printf("Status: 200 OK\r\nContent-Type: text/html\r\nContent-Length: %zu\r\n\r\n%s",
         strlen(page), page);
  return 0;
}
