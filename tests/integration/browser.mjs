// Drives the site in headless Chromium: the login page, a login as a demo web
// user, the menu, the consultation form and an analysis list, the exit
// button, and a login attempt whose user code carries script. Screenshots of
// every step go to the artefacts folder.
//   node browser.mjs BASE-URL USER PASSWORD ARTEFACTS-DIR
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(import.meta.url);
const { chromium } = require(path.resolve(process.env.YR_BROWSER_MODULES, 'playwright-core'));
const [base, user, password, artefacts] = process.argv.slice(2);
const start = `${base}/cgi-bin/yrweb`;

// Failed checks, and what the page itself reported (script errors, error answers).
let failed = 0;
const events = [];
const browser = await chromium.launch({
  executablePath: process.env.YR_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--disable-extensions', '--disable-default-apps', '--metrics-recording-only'],
});
let step = 0;
const page = await browser.newPage({ viewport: { width: 1100, height: 800 } });
page.setDefaultTimeout(10000);
// Nothing but the site on loopback.
await page.route('**/*', (route) =>
  route.request().url().startsWith(base) ? route.continue() : route.abort());
page.on('pageerror', (e) => events.push(`script error: ${e.message}`));
page.on('console', (m) => { if (m.type() === 'error') events.push(`console: ${m.text()}`); });
page.on('response', (r) => { if (r.status() >= 400) events.push(`${r.status()} ${r.url()}`); });

async function shot(name) {
  step += 1;
  await page.screenshot({ path: path.join(artefacts, `${String(step).padStart(2, '0')}-${name}.png`), fullPage: true });
}
function check(cond, what) {
  console.log(`${cond ? 'ok  ' : 'FAIL'} ${what}`);
  if (!cond) failed += 1;
}
// A step that the next ones need.
function must(cond, what) {
  check(cond, what);
  if (!cond) throw new Error(`cannot go on after: ${what}`);
}
async function pagina() { return page.evaluate(() => document.body.getAttribute('data-pagina') || ''); }

try {
  await page.goto(start);
  check(await page.locator('form input[name="ACCION"][value="ACCESO"]').count() === 1, 'login page with its form');
  await shot('entrada');

  // A user code with markup is shown escaped, and runs nothing.
  await page.fill('input[name="USR"]', '<img src=x onerror="window.__xss=1">');
  await page.fill('input[name="PWD"]', 'x');
  await Promise.all([page.waitForNavigation(), page.click('button[type="submit"]')]);
  check(await page.evaluate(() => window.__xss === undefined), 'refusal text does not run script');
  check((await page.textContent('p.error')).includes('<IMG SRC=X'), 'refusal text shows the code as text');
  await shot('rechazo');

  await page.fill('input[name="USR"]', user);
  await page.fill('input[name="PWD"]', password);
  await Promise.all([page.waitForNavigation(), page.click('button[type="submit"]')]);
  must(await pagina() === 'menu', `login as ${user} reaches the menu`);
  check(await page.locator('table.menu tr').count() > 0, 'menu rows by the user\'s rights');
  check((await page.textContent('.cabecera')).includes(user), 'page header names the user');
  await shot('menu');

  await Promise.all([page.waitForNavigation(), page.click('input[onclick="return check(1)"]')]);
  must(await pagina() === 'consulta', 'consultation form');
  await shot('consulta');

  await page.fill('input[name="AUXFECHA"]', '01/01/2000');
  await Promise.all([page.waitForNavigation(), page.click('#buscar')]);
  must(await pagina() === 'lista', 'analysis list page');
  check(await page.locator('table.listado').count() === 1, 'list table');
  await shot('lista');

  await Promise.all([page.waitForNavigation(), page.click('.cabecera input[alt="Salir"]')]);
  check(await page.locator('input[name="ACCION"][value="ACCESO"]').count() === 1, 'exit leads to the login page');
  await shot('salida');
} catch (e) {
  if (!e.message.startsWith('cannot go on')) events.push(`stopped: ${e.message.split('\n')[0]}`);
  await shot('fallo').catch(() => {});
} finally {
  await browser.close();
}
for (const p of events) console.log(`FAIL ${p}`);
process.exit(failed + events.length ? 1 : 0);
