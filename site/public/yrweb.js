/* Page scripts of the web pages: every button posts an action to the
   program with the session fields of the page (form "sesion"). */
function campoSesion(name) {
  var e = document.querySelector('input[name="' + name + '"]');
  return e ? e.value : '';
}

function envia(accion, campos, ventana) {
  var f = document.createElement('form');
  f.method = 'post';
  f.action = 'yrweb';
  if (ventana) f.target = '_blank';
  var todos = {ACCION: accion, SESIONID: campoSesion('SESIONID'), ACCIONID: campoSesion('ACCIONID')};
  for (var k in campos || {}) todos[k] = campos[k];
  for (var n in todos) {
    var i = document.createElement('input');
    i.type = 'hidden';
    i.name = n;
    i.value = todos[n];
    f.appendChild(i);
  }
  document.body.appendChild(f);
  f.submit();
  return false;
}

function pagina() { return document.body.getAttribute('data-pagina') || ''; }

/* The menu rows call check(number); the user and group lists check(code). */
var ACCIONES_MENU = {0: 'DIR', 1: 'CONSULTA', 2: 'ESTADO', 3: 'MONITOR', 4: 'PETICIONL',
                     5: 'CATALOGOL', 6: 'GRUPO', 7: 'USR', 8: 'USR', 9: 'LISTA'};
function check(x) {
  if (typeof x === 'number') return envia(ACCIONES_MENU[x] || 'MENU');
  if (pagina() === 'grupos') return envia('GRUPO', {CODIGO: x, MODO: x ? 'MODIFICAR' : 'CREAR'});
  return envia('USR', {CODIGO: x, MODO: x ? 'MODIFICAR' : 'CREAR'});
}

function menu() { return envia('MENU'); }
/* Salir ends the session on the server; a page without one goes to the start page. */
function salir() {
  if (!campoSesion('SESIONID')) { window.location.href = 'yrweb'; return false; }
  return envia('SALIR');
}
function consulta() { return envia('CONSULTA'); }
function eliminar() { return window.confirm('\u00bfEliminar?'); }

/* The buttons of the pages are image inputs whose handler posts the action;
   some handlers (a patient's button, a day's requests, a section of the
   catalogue) return nothing. An image input inside a form would then submit
   that form as well: a button with a handler never does. */
document.addEventListener('click', function (ev) {
  var t = ev.target;
  if (t && t.tagName === 'INPUT' && t.type === 'image' && t.hasAttribute('onclick')) ev.preventDefault();
});

/* Reports and lists: HazParametros(patient id), (SID, date, kind) or (day, 'L' | 'C', state). */
function HazParametros(a, b, c) {
  if (arguments.length === 1) return envia('LISTA', {PID: a, CONSULTA: 'S'});
  if (b === 'L') return envia('LISTA', {FECHA: a});
  if (b === 'C') return envia('INFORMEC', {FECHA: a, ESTADO: c || 'T'}, true);
  /* The report button of a list gives the kind chosen above the list: the
     results or the history graph of each test (mode G). */
  if (!c) {
    var modo = document.querySelector('input[name="MODOPDF"]:checked');
    if (modo) c = modo.value;
  }
  return envia('INFORME', {XSID: a, XFECHA: b, TIPO: c || ''}, true);
}

/* Lists: the paging links carry the list's fields but not the session id,
   which is posted with them; the CSV of the list shown is fetched the same way. */
function camposDeEnlace(a) {
  var q = (a.getAttribute('href') || '').replace(/^[^?]*\?/, '').split('&');
  var campos = {};
  for (var i = 0; i < q.length; i++) {
    var p = q[i].indexOf('=');
    if (p < 0) continue;
    var k = decodeURIComponent(q[i].slice(0, p)).toUpperCase();
    if (k !== 'ACCION') campos[k] = decodeURIComponent(q[i].slice(p + 1).replace(/\+/g, ' '));
  }
  return campos;
}
function paginaLista(a) { return envia('LISTA', camposDeEnlace(a)); }
/* A document stored with an analysis opens in a new window, as a report does. */
function documento(a) { return envia('PDF', camposDeEnlace(a), true); }
function csv(fichero) { return envia('ft', {FILE: fichero}); }

function peticion(localizador, fecha) {
  if (arguments.length < 2) return envia('PETICION', {XCITA: '', FECHA: localizador || ''});
  return envia('PETICION', {XCITA: localizador, XFCITA: fecha});
}
function busqueda(fecha) { return envia('PETICIONLT', {FECHA: fecha, HASTA: fecha}); }

/* Catalogue pages. */
function verprueba(codigo) { return envia('AYUDAPRUEBAS', {CODIGO: codigo}, true); }
function prueba(codigo) { return envia('CATALOGO', {CODIGO: codigo}); }
function VisualizaPrueba(codigo) { return envia('AYUDAPRUEBAS', {CODIGO: codigo}, true); }
/* A section of the tree: in the "Otras pruebas" window (MASPRUEBAS) the
   section is listed in the window's own mode, with its check boxes. */
function seccion(codigos) {
  var a = document.querySelector('form#principal input[name="ACCION"]');
  var ventana = a && (a.value === 'MASPRUEBAS' || a.value === 'MASMICRO');
  return envia(ventana ? a.value : 'CATALOGOL', {SECTOR: codigos});
}
function maspruebas(n) { return envia(n === 2 ? 'MASMICRO' : 'MASPRUEBAS', {}, true); }
/* The tests checked in the catalogue window go to the request sheet (the
   window has no opener: the sheet hears of them through the site's storage). */
function anadePruebas() {
  var codigos = [];
  var marcadas = document.querySelectorAll('input[type="checkbox"][name^="PRU-"]');
  var nombres = [];
  for (var i = 0; i < marcadas.length; i++) {
    if (!marcadas[i].checked) continue;
    codigos.push(marcadas[i].name.slice(4));
    nombres.push(marcadas[i].value);
  }
  try {
    window.localStorage.setItem('yrwebPruebas', JSON.stringify({t: Date.now(), codigos: codigos, nombres: nombres}));
  } catch (e) {}
  window.close();
  return false;
}
window.addEventListener('storage', function (ev) {
  var hoja = document.querySelector('.hoja') ? document.querySelector('form#principal') : null;
  if (!hoja || ev.key !== 'yrwebPruebas' || !ev.newValue) return;
  var codigos = [], nombres = [];
  try {
    var dato = JSON.parse(ev.newValue);
    codigos = dato.codigos || [];
    nombres = dato.nombres || [];
  } catch (e) { return; }
  /* A test the sheet has no mark for is shown, checked, where the sheet lists
     its other tests (the "ADICIONAL2" cell, or the start of the sheet), as the
     sheet shows it once saved: the sheet shows every test it will save. */
  var celda = document.querySelector('.hoja table#ADICIONAL2 td');
  for (var i = 0; i < codigos.length; i++) {
    var nombre = 'PRU-' + codigos[i];
    var igual = null;
    for (var j = 0; j < hoja.elements.length; j++) if (hoja.elements[j].name === nombre) igual = hoja.elements[j];
    if (igual) { igual.checked = true; continue; }
    var e = document.createElement('input');
    e.type = 'checkbox';
    e.name = nombre;
    e.value = codigos[i];
    e.checked = true;
    var etiqueta = document.createElement('label');
    etiqueta.className = 'anadida';
    etiqueta.appendChild(e);
    etiqueta.appendChild(document.createTextNode(' ' + (nombres[i] || codigos[i])));
    if (celda) {
      celda.appendChild(document.createElement('br'));
      celda.appendChild(etiqueta);
    } else {
      var hojaDiv = document.querySelector('.hoja');
      hojaDiv.insertBefore(document.createElement('br'), hojaDiv.firstChild);
      hojaDiv.insertBefore(etiqueta, hojaDiv.firstChild);
    }
  }
});
function visualiza(grupo, boton) {
  var filas = document.querySelectorAll('tr[data-grupo="' + grupo + '"]');
  for (var i = 0; i < filas.length; i++) filas[i].style.display = filas[i].style.display === 'none' ? '' : 'none';
  if (boton && filas.length) boton.setAttribute('aria-expanded', filas[0].style.display === 'none' ? 'false' : 'true');
  return false;
}
function over() { document.body.style.cursor = 'pointer'; }
function resalta() { if (window.event && window.event.target) window.event.target.classList.add('resaltado'); }
function unresalta() { if (window.event && window.event.target) window.event.target.classList.remove('resaltado'); }
/* The request form puts today's date in FECHA. */
function FechaActual() {
  var e = document.querySelector('input[name="FECHA"]');
  if (e && !e.value) {
    var d = new Date();
    e.value = ('0' + d.getDate()).slice(-2) + '/' + ('0' + (d.getMonth() + 1)).slice(-2) + '/' + d.getFullYear();
  }
}
/* "Volver al inicio": inside a session back to its menu, otherwise the start page. */
function inicio() {
  if (campoSesion('SESIONID')) return envia('MENU');
  window.location.href = 'yrweb';
  return false;
}
/* A menu label does what the icon of its row does. */
document.addEventListener('DOMContentLoaded', function () {
  var celdas = document.querySelectorAll('table.menu td.letramenu');
  for (var i = 0; i < celdas.length; i++) {
    celdas[i].addEventListener('click', function (ev) {
      var boton = ev.currentTarget.parentNode.querySelector('input[type=image]');
      if (boton) boton.click();
    });
  }
});

/* A list of one patient's analyses offers that patient's evolution page. */
function evolucion(b) { return envia('EVOLUCION', {PID: b.parentNode.getAttribute('data-pid')}, true); }
document.addEventListener('DOMContentLoaded', function () {
  var e = document.querySelector('p.evolucion');
  if (!e) return;
  var pids = {};
  var filas = document.querySelectorAll('table.listado tr[valign="top"]');
  for (var i = 0; i < filas.length; i++) {
    var pid = filas[i].cells.length ? filas[i].cells[0].textContent.replace(/\u00a0/g, ' ').trim() : '';
    if (pid) pids[pid] = true;
  }
  var unico = Object.keys(pids);
  if (unico.length !== 1) return;
  e.setAttribute('data-pid', unico[0]);
  e.hidden = false;
});

/* Evolution page: its page links carry the patient and the position; the
   session id is posted with them. */
function paginaEvolucion(a) { return envia('EVOLUCION', camposDeEnlace(a)); }
