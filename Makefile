# The two commands of the README: `make demo` and `make test`.
BUILD ?= build
CLANG_BUILD ?= build-clang
PORT ?= 8080
# The portal's mail sink of the demo: a free loopback port unless given.
MAIL_PORT ?=
JOBS ?= $(shell nproc)

.PHONY: deps build build-site build-clang test demo bench clean

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: deps $(BUILD)/build.ninja
	@ninja -C $(BUILD) -j $(JOBS)

# The same tree with Clang (warnings are errors there too), built with
# AddressSanitizer and UBSan: its test run puts the program itself, run as a
# CGI program by the black-box tests, under both.
build-clang: deps
	@grep -qs '^YR_SANITIZE:BOOL=ON' $(CLANG_BUILD)/CMakeCache.txt || CC=clang CXX=clang++ cmake -S . -B $(CLANG_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DYR_SANITIZE=ON >/dev/null
	@ninja -C $(CLANG_BUILD) -j $(JOBS)

test: build build-clang
	@JOBS=$(JOBS) CLANG_BUILD=$(CLANG_BUILD) scripts/run-tests $(BUILD)

# A site needs only the program, the qpdf module and the credentials writer.
build-site: deps $(BUILD)/build.ninja
	@ninja -C $(BUILD) -j $(JOBS) yrweb yrqpdf yrcft

demo: build-site
	@YR_DEMO_MAIL_PORT=$(MAIL_PORT) scripts/demo $(BUILD) $(PORT)

# Per-request cost against a minimal C CGI program under the same lighttpd;
# login and menu pages in requests per second; report PDFs per second against
# WeasyPrint and wkhtmltopdf; the load a site holds over PostgreSQL (1, 8 and
# 32 clients of each kind, one and two web servers), every answer checked.
bench: build
	@python3 bench/cgi_request_bench.py $(BUILD)
	@python3 bench/page_bench.py $(BUILD)
	@python3 bench/report_pdf_bench.py $(BUILD)
	@python3 bench/load_bench.py $(BUILD)

clean:
	rm -rf $(BUILD) $(CLANG_BUILD)
